#pragma once
// The repetition record lives with the collection object, which fills it.
#include "collection/repetition_data.h"
