#pragma once
// What the registries ask of import and export, served by this module: the
// loaded replace filter and the translation export's records.
#include <string>

namespace kv {

// The component tag under which a filtered member's cut text goes into its
// element's comment ("C" title, "T1" first text component ...); empty
// outside a collection run.
extern std::string FilterTag;

// Installs the module's services in the registries' seam (for the run).
void InstallRegistryExchange();

}  // namespace kv
