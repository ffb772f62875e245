#pragma once
// TRepetitionData is passed between the collection object and the algorithm;
// the collection owns it.
#include "collection/repetition_data.h"
