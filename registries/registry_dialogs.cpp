/*
 * Points the dialog seam at a fallback object from the start.
 */
#include "registries/registry_dialogs.h"

namespace kv {

namespace {
IRegistryDialogs noDialogs;
}  // namespace

TSeam<IRegistryDialogs> RegistryDialogsSeam(&noDialogs);

}  // namespace kv
