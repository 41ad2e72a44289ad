#pragma once
// Colours of controls, set through their palettes.

#include <QColor>
#include <QPalette>
#include <QWidget>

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
