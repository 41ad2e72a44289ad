#pragma once
// An interval timer that behaves as desktop interval timers do: switching on a running timer
// or setting the interval it already has keeps its phase; a new interval restarts the period.
// Ticks come no faster than the window system's usual pace, so a 1 ms interval ticks about
// every 15 ms and a slide of 29 ticks is seen as motion.

#include <QObject>
#include <QTimer>

class IntervalTimer : public QObject {
    Q_OBJECT
  public:
    /// The shortest real period between ticks, in milliseconds.
    static constexpr int minimumPeriod = 15;

    explicit IntervalTimer(int interval, QObject *parent = nullptr);
    int interval() const { return m_interval; }
    void setInterval(int milliseconds);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);

  signals:
    void timeout();

  private:
    void restart();
    QTimer m_timer;
    int m_interval;
    bool m_enabled = false;
};
