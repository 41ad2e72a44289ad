#pragma once
// A thrown error fails only the table row (or test) that threw, with the error's text; it does
// not end the whole test binary.

#include <QtTest>
#include <exception>

/// Runs `statement`; an exception it throws fails the current row at this line.
#define CATCH_ROW(statement)                                                                       \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const std::exception &thrown) {                                                   \
            QFAIL(thrown.what());                                                                  \
        } catch (...) {                                                                            \
            QFAIL("an exception that is no std::exception");                                       \
        }                                                                                          \
    } while (0)

/// For helpers that return a value: records a failure of the current row for the exception
/// being handled; the helper then returns what it has.
inline void failRowForCurrentException(const char *file, int line) {
    try {
        throw;
    } catch (const std::exception &thrown) {
        QTest::qFail(thrown.what(), file, line);
    } catch (...) {
        QTest::qFail("an exception that is no std::exception", file, line);
    }
}
