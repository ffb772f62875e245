#pragma once
// The one path by which an element gets a new title, whoever gives it (the
// element window, the title editor, the knowledge tree, the main window).
#include <cstdint>
#include <string>

namespace kv {

class TDatabase;

// Gives element its title, made one line (at most 90 characters); an empty
// title gives the default title, and title becomes the title stored. Shows
// it wherever the element is shown: the element window's caption and the
// element data, both knowledge trees, the browsers' rows and the ancestors
// window (when the element window shows the element, its parent or one of
// its descendants). Returns the title's text member; 0 after "Error setting
// a new title".
int32_t SetElementTitle(TDatabase& db, int32_t element, std::string& title);

}  // namespace kv
