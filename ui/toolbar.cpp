// The toolbar: the frame table, drawing and the hover highlight, and the eight actions.
#include "intervaltimer.h"
#include "mainwindow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

QPixmap TForm1::buttonPicture(int frame) const {
    QPixmap picture(40, 40);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, m_strip, frame * 40, 0, 40, 40);
    return picture;
}

void TForm1::drawButton(QLabel *button, int frame) {
    shownframe[static_cast<size_t>(buttonIndex(button))] = frame;
    button->setPixmap(buttonPicture(frame));
}

int TForm1::shownFrame(const QLabel *button) const {
    return shownframe[static_cast<size_t>(buttonIndex(button))];
}

int TForm1::buttonIndex(const QLabel *button) const {
    // The button's place in the toolbar table: Image21 is button 1, Image28 button 8.
    const auto at = std::find(toolbar.begin() + 1, toolbar.end(), button);
    return at == toolbar.end() ? 0 : static_cast<int>(at - toolbar.begin());
}

void TForm1::buttondown(QLabel *button) {
    drawButton(button, btnframe[buttonIndex(button)]);
}

void TForm1::Image21MouseMove(QLabel *sender) {
    if (sender == hoverimage)
        return;
    if (hoverimage)
        drawButton(hoverimage, rules::shownFrame(btnframe[buttonIndex(hoverimage)], false));
    hoverimage = sender;
    drawButton(sender, rules::shownFrame(btnframe[buttonIndex(sender)], true));
    // The pointer on the toolbar heads for a game: the voice, built on its first use, gets
    // ready while the player clicks.
    if (soundon && speechok && m_voice) {
        try {
            m_voice->prepare();
        } catch (...) {
            // A failing speech engine never interrupts play.
        }
    }
}

void TForm1::Panel2MouseMove() {
    if (!hoverimage)
        return;
    drawButton(hoverimage, btnframe[buttonIndex(hoverimage)]);
    hoverimage = nullptr;
}

void TForm1::Image21Click() {
    guarded([this] {
        buttondown(Image21);
        if (rules::newGameRestarts(bricks, maxbricks)) {
            // The game is over: a new game restarts from the words already loaded.
            Image23Click();
        } else {
            loadBook();
            m_source = play::Source::Book;
            tellGameStarted();
            newwrd();
        }
        Edit4->setFocus();
    });
}

void TForm1::Image22Click() {
    guarded([this] {
        if (btnframe[2] == frames::pauseGame) {
            btnframe[2] = frames::continueGame;
            Timer1->setEnabled(false);
            Image22->setToolTip(QString::fromUtf8("继续"));
        } else {
            btnframe[2] = frames::pauseGame;
            Timer1->setEnabled(true);
            Image22->setToolTip(QString::fromUtf8("暂停"));
        }
        buttondown(Image22);
        Edit4->setFocus();
    });
}

void TForm1::Image23Click() {
    guarded([this] {
        if (btnframe[2] == frames::continueGame)
            btnframe[2] = frames::pauseGame;
        buttondown(Image22);
        buttondown(Image23);
        replay();
        Edit4->setFocus();
    });
}

void TForm1::Image24Click() {
    guarded([this] {
        buttondown(Image24);
        if (!rules::canReview(errwords.count())) {
            showMessage(QString::fromUtf8("不够四个错,不用复习了"));
            return;
        }
        bookwords.clear();
        bookwords.appendAll(errwords);
        m_source = play::Source::Review;
        if (rules::newGameRestarts(bricks, maxbricks)) {
            Image23Click(); // a full stack starts again empty, as a new game does
        } else {
            tellGameStarted();
            newwrd();
        }
        Edit4->setFocus();
    });
}

void TForm1::Image25Click() {
    guarded([this] {
        if (btnframe[5] == frames::soundOff) {
            btnframe[5] = frames::soundOn;
            soundon = true;
            Image25->setToolTip(QString::fromUtf8("发声"));
        } else {
            btnframe[5] = frames::soundOff;
            soundon = false;
            Image25->setToolTip(QString::fromUtf8("静音"));
        }
        buttondown(Image25);
        Edit4->setFocus();
    });
}

void TForm1::Image26Click() {
    guarded([this] {
        buttondown(Image26);
        close();
    });
}

void TForm1::Image27Click() {
    guarded([this] {
        buttondown(Image27);
        if (btnframe[2] == frames::pauseGame) {
            btnframe[2] = frames::continueGame;
            Timer1->setEnabled(false);
        }
        slidein = true;
        slidepanel = Panel8;
        option();
    });
}

void TForm1::Image28Click() {
    guarded([this] {
        buttondown(Image28);
        slidein = true;
        slidepanel = Panel9;
        option();
    });
}
