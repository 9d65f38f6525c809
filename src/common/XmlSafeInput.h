#pragma once

#include <QFile>
#include <QString>

namespace sorvane {

// What every read of outside XML shares, whether it builds a document or streams one: the
// parser's options (no network, no DTD loading, no entity substitution, messages kept quiet),
// its one-time set-up (an entity loader that refuses everything) and a clean error state.

// The options every parse uses.
int safeXmlParseOptions();

// Readies libxml2 for one parse: initialised once, the last error cleared, and libxml2's own
// messages kept off stderr.
void prepareSafeXmlParse();

// The last parse error as a message line ("line 3: …").
QString lastXmlParseError();

// A document file opened for parsing. Opened without waiting and refused unless it is a
// non-empty regular file: opening a FIFO for reading would block until some writer came, and a
// device or a directory is never a document.
class XmlInputFile {
public:
    // False, with the reason in `error` when given, when the file cannot be parsed.
    bool open(const QString& path, QString* error);
    int descriptor() const { return file_.handle(); }

private:
    QFile file_;
};

} // namespace sorvane
