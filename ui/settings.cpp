// score.ini at start-up, and the settings panel's level and book choices.
#include "booktable.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

namespace {
const char *const section = "GameSave";
QString scoreKey(int book) {
    return QStringLiteral("Score") + QString::number(book);
}
} // namespace

void TForm1::readscorerecord() {
    scoreini =
        std::make_unique<ScoreFile>(m_programDir + QStringLiteral("/score.ini"), m_programDir);
    bookindex = scoreini->readInteger(section, QStringLiteral("BookFile"), 1);
    bestscore = scoreini->readInteger(section, scoreKey(bookindex), 0);
    // A hand-edited level outside 1..9 would give a fall interval the timer cannot run.
    level = std::clamp(scoreini->readInteger(section, QStringLiteral("Level"), 1), 1, 9);
    Edit3->setText(QString::number(bestscore));
}

void TForm1::ComboBox1Change() {
    guarded([this] {
        if (ComboBox1->currentIndex() < 0)
            return;
        level = ComboBox1->currentIndex() + 1;
        scoreini->writeInteger(section, QStringLiteral("Level"), level);
        Timer1->setInterval(fallInterval(level, speedunit));
    });
}

void TForm1::ComboBox2Change() {
    guarded([this] {
        const int n = combobox2->currentRow();
        if (n < 0)
            return;
        Label4->setText(bookTitle(n));
        bookindex = n;
        bookpath = bookPath(n);
        bestscore = scoreini->readInteger(section, scoreKey(n), 0);
        Edit3->setText(QString::number(bestscore));
        scoreini->writeInteger(section, QStringLiteral("BookFile"), n);
        loadBook();
    });
}
