/*
 * The engine's requests for cursor, colours, desktop facts and bitmap conversion are answered
 * through Qt. One object without state is installed in a global seam, and calls reach it through
 * the interface. All but the bitmap conversion first ask whether a GUI application exists, and
 * without one do nothing or give a neutral answer.
 */
#include "gui/qt_gui_services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "foundation/gui_services.h"
#include "gui/bitmap_conversion.h"
#include "gui/qt_fonts.h"

namespace kv {
namespace {

// Without a GUI application (a QCoreApplication or none) there is no
// cursor, palette or screen to ask.
bool HasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// With no default label the compiler can warn about a role that is not handled; the last return
// covers values outside the enumeration.
QPalette::ColorRole QtRole(TPaletteRole role) {
  switch (role) {
    case TPaletteRole::Window: return QPalette::Window;
    case TPaletteRole::Base: return QPalette::Base;
    case TPaletteRole::WindowText: return QPalette::WindowText;
    case TPaletteRole::Highlight: return QPalette::Highlight;
    case TPaletteRole::HighlightedText: return QPalette::HighlightedText;
    case TPaletteRole::Button: return QPalette::Button;
    case TPaletteRole::Mid: return QPalette::Mid;
    case TPaletteRole::PlaceholderText: return QPalette::PlaceholderText;
    case TPaletteRole::ButtonText: return QPalette::ButtonText;
    case TPaletteRole::Light: return QPalette::Light;
    case TPaletteRole::Shadow: return QPalette::Shadow;
    case TPaletteRole::Midlight: return QPalette::Midlight;
    case TPaletteRole::ToolTipText: return QPalette::ToolTipText;
    case TPaletteRole::ToolTipBase: return QPalette::ToolTipBase;
  }
  return QPalette::Window;
}

class TQtGuiServices final : public IGuiServices {
 public:
  void SetWaitCursor() override {
    if (!HasGui()) return;
    // Override cursors form a stack. Changing the top one keeps repeated calls from piling up
    // entries.
    if (QGuiApplication::overrideCursor())
      QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
      QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }

  // Empties the whole stack, so override cursors set elsewhere go too.
  void SetArrowCursor() override {
    if (!HasGui()) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  }

  bool WaitCursorShown() override {
    return HasGui() && QGuiApplication::overrideCursor() &&
           QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }

  TColor PaletteColor(TPaletteRole role) override {
    const QPalette palette = HasGui() ? QGuiApplication::palette() : QPalette();
    const QColor q = palette.color(QPalette::Active, QtRole(role));
    // Red goes in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
    return TColor(q.red() | (q.green() << 8) | (q.blue() << 16));
  }

  std::optional<TDesktopFacts> DesktopFacts() override {
    if (!HasGui()) return std::nullopt;
    TDesktopFacts facts;
    facts.MainFont = FromQFont(QGuiApplication::font());
    // Without a screen the sizes keep their initial values.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      facts.ScreenWidth = screen->size().width();
      facts.ScreenHeight = screen->size().height();
    }
    return facts;
  }

  void ConvertBitmap(const std::string& bitmapFile, const std::string& targetFile, TPictureFormat format) override {
    ConvertBitmapWithQt(bitmapFile, targetFile, format);
  }
};

}  // namespace

void InstallGuiServices() {
  // The seam is given a pointer, so the object is static to outlive the calls made through it.
  static TQtGuiServices services;
  GuiSeam.Install(&services);
}

}  // namespace kv
