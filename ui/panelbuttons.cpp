// The overlay panels' OK buttons and the about panel's mail links.
#include "colours.h"
#include "mainwindow.h"

#include <QLabel>
#include <QPushButton>

// The about panel's credits: role names and addresses under a reserved example domain.
const QString TForm1::firstAuthorName = QStringLiteral("设计");
const QString TForm1::secondAuthorName = QStringLiteral("编程");
const QString TForm1::firstAuthorMail = QStringLiteral("design@example.org");
const QString TForm1::secondAuthorMail = QStringLiteral("code@example.org");

void TForm1::Button1Click() {
    guarded([this] {
        slidein = false;
        slidepanel = Panel8;
        option();
        Image23Click();
    });
}

void TForm1::Button2Click(QPushButton *sender) {
    guarded([this, sender] {
        // Each OK slides out its own panel, so the panel in view can always leave, even after
        // another panel slid in and out over it.
        slidein = false;
        slidepanel = sender == Button3 ? static_cast<QWidget *>(Panel10) : Panel9;
        option();
    });
}

void TForm1::Label18MouseDown() {
    setTextColour(Label18, colours::visitedLink); // purple for the rest of the run
    openMailTo(firstAuthorMail);
}

void TForm1::Label19MouseDown() {
    setTextColour(Label19, colours::visitedLink);
    openMailTo(secondAuthorMail);
}
