#pragma once
// Colours of controls, set through their palettes.

#include <QColor>
#include <QPalette>
#include <QWidget>

/// The window's named colours.
namespace colours {
inline const QColor black(0, 0, 0), white(255, 255, 255);
/// The blinks' red: the warning on the bottom brick and the clue on the right meaning.
inline const QColor red(255, 0, 0);
/// The falling word's letters, on black.
inline const QColor yellow(255, 255, 0);
/// The meanings' background, under white letters.
inline const QColor navy(0, 0, 128);
/// A brick's face.
inline const QColor brickFace(180, 200, 250);
/// A mail link once used.
inline const QColor visitedLink(128, 0, 128);
} // namespace colours

/// Makes `w` opaque in `background`, with `text` as its text colour when given.
inline void paint(QWidget *w, const QColor &background, const QColor &text = QColor()) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    if (text.isValid())
        p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

inline void setTextColour(QWidget *w, const QColor &colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

inline QColor textColour(const QWidget *w) {
    return w->palette().color(QPalette::WindowText);
}
