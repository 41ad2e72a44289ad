#pragma once
// Generated word-list entries for the benchmarks.

#include "gbk.h"

#include <QByteArray>
#include <algorithm>
#include <random>
#include <vector>

namespace bench {

// Entries shaped like a book's lines: an English word, an ASCII transcription, a part of speech
// and a few Chinese senses, all GBK. Words carry a number-derived stem so every entry differs.
class EntryMaker {
public:
    EntryMaker() {
        const char *senses[] = {"放弃", "遗弃", "能力", "才能", "关于", "大约", "在上面",
                                "出国", "缺席", "绝对的", "完全地", "吸收", "抽象的", "学术的",
                                "接受", "同意", "事故", "意外", "准确的", "获得", "行动",
                                "实际上", "地址", "演说", "调整", "承认", "入场费", "采用",
                                "成年人", "前进", "优势", "冒险", "广告", "建议", "事务"};
        for (const char *s : senses)
            m_senses.push_back(toGbk(QString::fromUtf8(s)));
    }

    QByteArray make(int n) {
        static const char *syllables[] = {"ab", "con", "de", "ex", "in", "pro", "re", "sub",
                                          "ter", "ment", "tion", "al", "ous", "ive", "ly", "er"};
        static const char *pos[] = {"n. ", "v. ", "adj. ", "adv. ", "vt. ", "prep. "};
        QByteArray word;
        for (int k = n, parts = 0; parts < 2 || k > 0; k /= 16, ++parts)
            word += syllables[k % 16];
        QByteArray trans = "'" + word;
        std::replace(trans.begin(), trans.end(), 'a', '@');
        std::replace(trans.begin(), trans.end(), 'e', 'E');
        QByteArray e = "[W]" + word + "[T]" + trans + "[M]" + pos[m_random() % 6];
        const int senses = 2 + int(m_random() % 3);
        for (int i = 0; i < senses; ++i) {
            if (i)
                e += "\xA3\xBB"; // full-width semicolon in GBK
            e += m_senses[m_random() % m_senses.size()];
        }
        return e;
    }

private:
    std::vector<QByteArray> m_senses;
    std::mt19937 m_random{12345};
};

} // namespace bench
