/*
 * Each listed position goes into the first free slot at or after the one its name hashes to. Find
 * walks the same way and stops at an empty slot, so the table must never fill up; Add sees to that
 * by growing before it places.
 */
#include "registries/appended_names.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace kv {

namespace {

// The smallest power of two that keeps `count` positions at most half the slots.
size_t SlotsFor(size_t count) {
  // For 100 expected members: 64, then 128, then 256, as 128 is below 200. Home's mask needs a
  // power of two.
  size_t slots = 64;
  while (slots < 2 * count) slots *= 2;
  return slots;
}

}  // namespace

TAppendedNames::TAppendedNames(TNameOf nameOf, size_t expected)
    : nameOf_(std::move(nameOf)), slots_(SlotsFor(expected), 0) {}

size_t TAppendedNames::Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

void TAppendedNames::Add(int32_t position) {
  if (position <= 0) throw std::invalid_argument("No member at position " + std::to_string(position));
  // With 64 slots the 33rd member doubles the table, as 66 > 64.
  if (2 * (count_ + 1) > slots_.size()) Grow();
  Place(position, Hash(nameOf_(position)));
  ++count_;
}

void TAppendedNames::Place(int32_t position, size_t hash) {
  size_t slot = Home(hash);
  while (slots_[slot] != 0) slot = (slot + 1) & (slots_.size() - 1);
  slots_[slot] = position;
}

int32_t TAppendedNames::Find(std::string_view name) const {
  for (size_t slot = Home(Hash(name)); slots_[slot] != 0; slot = (slot + 1) & (slots_.size() - 1))
    if (nameOf_(slots_[slot]) == name) return slots_[slot];
  return 0;
}

void TAppendedNames::Grow() {
  std::vector<int32_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  // The wider mask moves the home slots, so the old ones cannot be copied across.
  for (int32_t position : old)
    if (position != 0) Place(position, Hash(nameOf_(position)));
}

}  // namespace kv
