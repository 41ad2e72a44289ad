// Game state: the constants, the falling word and the meaning labels, the meaning preview, and
// the random source.
#include "colours.h"
#include "entry.h"
#include "game/field.h"
#include "game/rules.h"
#include "gbk.h"
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QFrame>
#include <QLabel>
#include <chrono>

void TForm1::createPlayLabels() {
    rows = rules::fallRows;
    maxbricks = rules::maxBricks;
    speedunit = rules::speedUnit;
    Timer1->setInterval(rules::fallInterval(level, speedunit));
    bricks = streak = combo = 0;

    wordlabel = new QLabel(Panel3);
    wordlabel->setObjectName("wordlabel");
    wordlabel->setTextFormat(Qt::PlainText);
    QFont wordFont = Panel3->font();
    wordFont.setPointSize(14);
    wordlabel->setFont(wordFont);
    paint(wordlabel, colours::black, colours::yellow);
    wordlabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rowheight = Panel3->height() / (rows + 1);
    wordlabel->setGeometry(1, 0, 0, rowheight);
    // Panels cover labels on the play field: the word passes over the statistics lines and
    // the preview but under the danger line, the answer bar and the bricks.
    wordlabel->stackUnder(Panel5);

    Panel1->move(Panel1->x(), rowheight * rows);
    placePreview();
    Panel1->resize(Panel1->width(), Panel3->height() - rowheight * rows);
    Panel5->move(Panel5->x(), rowheight * rows - rowheight * maxbricks);
    const int columnWidth = Panel1->width() / rules::columns;
    for (int i = 0; i < rules::columns; ++i) {
        auto *l = new QLabel(Panel1);
        l->setObjectName(QStringLiteral("answerlabel%1").arg(i));
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        paint(l, colours::navy, colours::white);
        l->setGeometry((Panel1->width() / (2 * rules::columns)) * i * 2, 1, columnWidth - 1,
                       Panel1->height() - 1);
        answerlabels[static_cast<size_t>(i)] = l;
    }
}

void TForm1::showPreview(int column) {
    Label11->setText(fromGbk(entrymeaning(choices.get(column))));
    Label11->resize(Label11->sizeHint().width(), Label11->height());
}

void TForm1::placePreview() {
    Label11->move(Label11->x(), rowheight * rules::barRow(rows, bricks) - Label11->height() - 5);
}

void TForm1::drawWord() {
    wordlabel->move(1 + wordcol * (Panel1->width() / rules::columns), wordrow * rowheight);
}

void TForm1::seedRandom(quint32 seed) {
    m_fixedSeed = seed;
    m_random.seed(seed);
}

void TForm1::reseed() {
    if (m_fixedSeed)
        return;
    m_random.seed(
        static_cast<quint32>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}
