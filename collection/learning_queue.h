#pragma once
// Settings of the learning sources.
namespace kv {

// Shuffle the final drill once per opening of the collection.
extern bool RandomizeDrill;

}  // namespace kv
