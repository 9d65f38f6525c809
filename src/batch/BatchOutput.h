#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace sorvane {

// Exit statuses of the batch commands.
enum BatchExit : int { BatchSucceeded = 0, BatchFailed = 1, BatchUsageError = 2 };

// Writes to standard output or standard error at once, so that output interleaves with the
// engine's in the order it happened.
void writeTo(std::FILE* stream, const QByteArray& bytes);
void writeStandardOutput(const QByteArray& bytes);
void writeStandardOutput(const QString& text);
void writeStandardError(const QString& text);

// Says what was written to `path`: on standard output, or on standard error when `path` is
// standard output itself, so that the message never lands inside the file's bytes.
void reportWritten(const QString& path, const QString& text);

// The help's sentence on where FILE may point.
QString outputFileHelp();

// One line "sorvane-batch: <message>" on standard error; returns `status`.
int reportFailure(const QString& message, int status = BatchFailed);

} // namespace sorvane
