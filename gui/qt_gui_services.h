#pragma once
// Qt's side of the engine's toolkit services (foundation/gui_services.h):
// the application's override cursor, palette, font and primary screen, and
// the bitmap conversion. The program installs it at its start, the tests'
// main before every test.
namespace kv {

void InstallGuiServices();

}  // namespace kv
