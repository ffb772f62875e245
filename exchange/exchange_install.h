#pragma once
// The exchange module's side of what the foundation and the collection ask of
// import, export and mail: the collection's replace filter on a text, the
// category an imported element names, and the error report by mail.
namespace kv {

// Installs the services in ExchangeSeam for the run of the program.
void InstallExchangeServices();

}  // namespace kv
