/*
 * Makes the do-nothing exporter the seam's default, so exports can be called before installation.
 */
#include "contents/element_exports.h"

namespace kv {

namespace {
IElementExports NoElementExports;
}  // namespace

TSeam<IElementExports> ElementExportsSeam(&NoElementExports);

}  // namespace kv
