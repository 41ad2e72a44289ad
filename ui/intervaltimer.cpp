#include "intervaltimer.h"

#include <algorithm>

IntervalTimer::IntervalTimer(int interval, QObject *parent)
    : QObject(parent), m_interval(interval) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::timeout);
}

void IntervalTimer::restart() {
    if (m_enabled && m_interval > 0)
        m_timer.start(std::max(m_interval, minimumPeriod));
    else
        m_timer.stop();
}

void IntervalTimer::setInterval(int milliseconds) {
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    restart();
}

void IntervalTimer::setEnabled(bool on) {
    if (on == m_enabled)
        return;
    m_enabled = on;
    restart();
}
