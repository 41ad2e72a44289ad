#pragma once
// A brick of the stack: a raised light-blue bar showing a missed word and its meaning. It keeps
// the whole entry so the word can be asked again when the brick is taken back.

#include <QLabel>

class Brick : public QLabel {
    Q_OBJECT
  public:
    explicit Brick(QWidget *parent);
    /// The entry line of the word the brick stands for.
    QByteArray entry;
};
