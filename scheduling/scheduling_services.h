#pragma once
// Installs the algorithm behind the collection's seam (optimization record
// and its file, retention files) for the rest of the run.
namespace kv {

void InstallSchedulingServices();

}  // namespace kv
