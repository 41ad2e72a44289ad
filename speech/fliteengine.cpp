// flite in this process, played through Qt Multimedia. Qt 6.4's own flite plugin pushes audio
// into a sink whose buffer holds about 150 ms and gives up ("Audio streaming error") or drops
// the rest once it is full, so a word at 130 words a minute is often not heard at all. Here a
// whole word is synthesised first (35-50 ms) and the sink pulls it at its own pace.
//
// The voice is CMU's "rms", a male US English voice: of flite's English voices the one a speech
// recogniser understood best at the game's pace (bench/voices.sh). Its library carries 47,000
// relocations and adds 1.7 MB to a process that merely links it, so it is not linked: the
// speech thread loads it when the first word is spoken.

#include "speechengine.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QLibrary>
#include <QMediaDevices>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <flite/flite.h>

namespace {

// Samples quieter than this (about -50 dBFS) count as the pause before a word.
constexpr int kQuiet = 100;

// One flite voice for the whole process; flite's voices are not meant to be made twice.
// Synthesis changes the voice's features, so it runs under this lock.
std::mutex &voiceLock() {
    static std::mutex lock;
    return lock;
}

// Loads and registers the voice on its first use; null, for good, when it cannot be loaded.
// The library stays loaded until the process ends.
cst_voice *fliteVoice() {
    static cst_voice *voice = []() -> cst_voice * {
        using Register = cst_voice *(*)(const char *);
        QLibrary library(QStringLiteral("flite_cmu_us_rms"), 1);
        if (!library.load()) {
            library.setFileName(QStringLiteral("flite_cmu_us_rms"));
            if (!library.load())
                return nullptr;
        }
        const auto reg = reinterpret_cast<Register>(library.resolve("register_cmu_us_rms"));
        if (!reg)
            return nullptr;
        flite_init();
        return reg(nullptr);
    }();
    return voice;
}

// The duration stretch for a QTextToSpeech rate: speech-dispatcher's rule, which Qt's flite
// plugin uses as well, so every engine hears the same rate the same way.
float stretchForRate(double rate) {
    if (rate < 0)
        return float(1.0 - 2.0 * rate);
    return float(1.0 - rate * 100.0 / 175.0);
}

class FliteEngine : public SpeechEngine {
  public:
    explicit FliteEngine(const QAudioDevice &device) : m_device(device) {}
    ~FliteEngine() override { stop(); }

    QString name() const override { return QStringLiteral("flite"); }

    void say(const QString &text) override {
        stop();
        QAudioFormat format;
        QByteArray pcm = synthesise(text, &format);
        if (pcm.isEmpty())
            return;
        if (!m_sink || m_sink->format() != format)
            m_sink = std::make_unique<QAudioSink>(m_device, format);
        m_buffer.setData(pcm);
        m_buffer.open(QIODevice::ReadOnly);
        m_sink->start(&m_buffer);
    }

    void stop() override {
        if (m_sink)
            m_sink->stop();
        m_buffer.close();
    }

    void setRate(double rate) override { m_stretch = stretchForRate(qBound(-1.0, rate, 1.0)); }

  private:
    QByteArray synthesise(const QString &text, QAudioFormat *format) {
        std::lock_guard<std::mutex> hold(voiceLock());
        cst_voice *voice = fliteVoice();
        if (!voice)
            return {};
        feat_set_float(voice->features, "duration_stretch", m_stretch);
        cst_wave *wave = flite_text_to_wave(text.toUtf8().constData(), voice);
        if (!wave)
            return {};
        QByteArray pcm;
        if (wave->num_samples > 0 && wave->num_channels > 0) {
            // flite opens every text with a pause (270 ms at 130 words a minute); the word
            // should sound as it appears, so the pause is cut to 20 ms.
            const qsizetype total = qsizetype(wave->num_samples) * wave->num_channels;
            qsizetype first = 0;
            while (first < total && std::abs(wave->samples[first]) < kQuiet)
                ++first;
            first = std::max<qsizetype>(0, first - wave->sample_rate * wave->num_channels / 50);
            first -= first % wave->num_channels;
            pcm = QByteArray(reinterpret_cast<const char *>(wave->samples + first),
                             (total - first) * 2);
            format->setSampleRate(wave->sample_rate);
            format->setChannelCount(wave->num_channels);
            format->setSampleFormat(QAudioFormat::Int16);
        }
        delete_wave(wave);
        return pcm;
    }

    QAudioDevice m_device;
    std::unique_ptr<QAudioSink> m_sink;
    QBuffer m_buffer;
    float m_stretch = 1.0f;
};

} // namespace

std::unique_ptr<SpeechEngine> makeFliteEngine() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    return std::make_unique<FliteEngine>(device);
}
