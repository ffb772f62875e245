#pragma once
// The 50 interface texts a beginner meets (the File and Level menus, the
// learning buttons, the grade names, a few questions), which an interface
// translation can replace. The program (ShellSeam) holds the translation;
// a window shows the translated text only while a translation is in use.
#include <array>
#include <string>

namespace kv {

inline constexpr int TranslatedTextCount = 50;
using TInterfaceTexts = std::array<std::string, TranslatedTextCount>;

// The built-in English texts, by number.
const TInterfaceTexts& EnglishTexts();

// Text n as the interface shows it now: the translated text while an
// interface translation is in use, the English one otherwise.
std::string InterfaceText(int n);

}  // namespace kv
