#pragma once
// A program folder in a temporary directory with fixture word lists, a recording voice, and a
// window whose error report and message box are recorders, so no test waits on a modal box.

#include "gbk.h"
#include "intervaltimer.h"
#include "mainwindow.h"
#include "voice.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

/// Records every call the game makes on its voice, in order ("Speak:apple", "StopSpeaking").
class RecordingVoice : public Voice {
  public:
    QStringList calls;
    bool failCreate = false, throwOnSpeak = false;
    bool create() override {
        calls << "create";
        return !failCreate;
    }
    bool Register(const QString &site, const QString &) override {
        calls << "Register:" + site;
        return true;
    }
    bool Speak(const QString &text, int flags) override {
        calls << QStringLiteral("Speak:%1:%2").arg(text).arg(flags);
        if (throwOnSpeak)
            throw std::runtime_error("engine gone");
        return true;
    }
    bool StopSpeaking() override {
        calls << "StopSpeaking";
        return true;
    }
    bool setSpeed(int wpm) override {
        calls << QStringLiteral("Speed:%1").arg(wpm);
        return true;
    }
    void prepare() override { calls << "prepare"; }
};

/// GBK bytes of a UTF-8 literal.
inline QByteArray gbk(const char *utf8) {
    return toGbk(QString::fromUtf8(utf8));
}

/// Entries "[W]w<i>[M]义<i>" for i in 0..n-1, as file bytes with CR LF.
inline QByteArray bookBytes(int n, const char *prefix = "w") {
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += "[W]" + QByteArray(prefix) + QByteArray::number(i) + "[M]" + gbk("义") +
               QByteArray::number(i) + "\r\n";
    return out;
}

class ProgramFolder {
  public:
    QTemporaryDir dir;
    ProgramFolder(bool withLists = true) {
        QDir(dir.path()).mkpath("wrd");
        if (withLists) {
            write("wrd/err.wrd", QByteArray());
            write("wrd/right.wrd", QByteArray());
        }
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    void write(const QString &relative, const QByteArray &bytes) const {
        QFile f(path(relative));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write fixture %s", qPrintable(relative));
    }
    QByteArray read(const QString &relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool exists(const QString &relative) const { return QFile::exists(path(relative)); }
};

/// A window on a program folder with recorders in place of its modal boxes.
struct Game {
    RecordingVoice voice;
    QStringList errors, messages, mails;
    std::unique_ptr<TForm1> form;
    explicit Game(const ProgramFolder &folder, bool withVoice = true) { make(folder, withVoice); }
    void make(const ProgramFolder &folder, bool withVoice = true) {
        // Errors raised during start-up go to the default report before a recorder can be set;
        // the recorder is installed through the constructor's first use instead.
        form = std::make_unique<TForm1>(folder.dir.path(), withVoice ? &voice : nullptr, nullptr,
                                        [this](const QString &t) { errors << t; });
        form->reportError = [this](const QString &t) { errors << t; };
        form->showMessage = [this](const QString &t) { messages << t; };
        form->openMailTo = [this](const QString &t) { mails << t; };
        form->seedRandom(12345);
    }
    TForm1 &operator*() { return *form; }
    TForm1 *operator->() { return form.get(); }
    /// Ticks the fall timer until the word lands (at most `limit` ticks).
    int fallToLanding(int limit = 20) {
        for (int i = 1; i <= limit; ++i) {
            const int before = form->donecount;
            form->Timer1Timer();
            if (!form->Timer1->isEnabled() || form->donecount != before)
                return i;
        }
        return -1;
    }
    /// Steers the word over `column` and lets it land.
    void answer(int column) {
        while (form->wordcol < column)
            form->FormKeyDown(Qt::Key_Right);
        while (form->wordcol > column)
            form->FormKeyDown(Qt::Key_Left);
        fallToLanding();
    }
    void answerRight() { answer(form->rightcol); }
    void answerWrong() { answer((form->rightcol + 1) % 4); }
};
