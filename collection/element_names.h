#pragma once
// Names of element types and statuses and their reverse readings, the image
// index of an element in the knowledge tree, and the conversion of A-Factors
// between the item and topic scales. (The names of the collection formats
// are in collection_version.h.)
#include <cstdint>
#include <string>

#include "collection/item_info.h"

namespace kv {

class TDatabase;

// "Topic", "Item", "Task", "Neutral"; any other type gives `otherwise`.
std::string ElementTypeName(uint8_t type, const std::string& otherwise = {});
// "Pending", "Memorized", "Dismissed", "Deleted"; any other gives `otherwise`.
std::string ElementStatusName(uint8_t status, const std::string& otherwise = {});
// "-", "False", "True"; any other gives `otherwise`.
std::string TriStateName(uint8_t value, const std::string& otherwise = {});
// Read in upper case. An unknown text is reported (debugging only) and read
// as an item, or as dismissed.
uint8_t StrToElementType(const std::string& text);
uint8_t StrToElementStatus(const std::string& text);

// Image of the element in the knowledge tree.
int ElementStateIndex(uint8_t status, uint8_t type);

// An A-Factor moved from the scale of one element type to another's: items
// use 1.3..6.5, topics and tasks 1.05..2.0.
double ConvertAFactor(uint8_t oldType, uint8_t newType, double aFactor);
// The record's A-Factor converted for the new type (the type stays).
void ConvertElementAFactor(TItemInfo& info, uint8_t newType);

// Today's outstanding counts as the statistics window shows them:
// "items+topics", with "+drill" while the final drill holds elements.
std::string GetOutstandingText(TDatabase& db);

}  // namespace kv
