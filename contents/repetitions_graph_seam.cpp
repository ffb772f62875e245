/*
 * Starts the seam on a window whose inherited ShowRepetitionsGraph does nothing.
 */
#include "contents/repetitions_graph_seam.h"

namespace kv {

namespace {
IRepetitionsGraphWindow NoRepetitionsGraph;
}  // namespace

TSeam<IRepetitionsGraphWindow> RepetitionsGraphSeam(&NoRepetitionsGraph);

}  // namespace kv
