// score.ini at start-up, and the settings panel's level and book choices.
#include "booktable.h"
#include "game/rules.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {
const char *const section = "GameSave";
} // namespace

QString TForm1::recordKey(int book) {
    return QStringLiteral("Score") + QString::number(book);
}

void TForm1::readscorerecord() {
    scoreini =
        std::make_unique<ScoreFile>(m_programDir + QStringLiteral("/score.ini"), m_programDir);
    bookindex = scoreini->readInteger(section, QStringLiteral("BookFile"), 1);
    bestscore = scoreini->readInteger(section, recordKey(bookindex), 0);
    level = rules::clampLevel(scoreini->readInteger(section, QStringLiteral("Level"), 1));
    Edit3->setText(QString::number(bestscore));
}

void TForm1::ComboBox1Change() {
    guarded([this] {
        if (ComboBox1->currentIndex() < 0)
            return;
        level = rules::minLevel + ComboBox1->currentIndex();
        scoreini->writeInteger(section, QStringLiteral("Level"), level);
        Timer1->setInterval(rules::fallInterval(level, speedunit));
    });
}

void TForm1::ComboBox2Change() {
    guarded([this] {
        const int n = combobox2->currentRow();
        if (n < 0)
            return;
        Label4->setText(bookName(n));
        bookindex = n;
        bookpath = bookPath(n);
        bestscore = scoreini->readInteger(section, recordKey(n), 0);
        Edit3->setText(QString::number(bestscore));
        scoreini->writeInteger(section, QStringLiteral("BookFile"), n);
        loadBook();
    });
}
