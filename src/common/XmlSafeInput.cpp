/*
 * Sets libxml2 up for parsing without outside input and opens the files it parses. The entity
 * loader is installed once for the whole process, while the error state is reset before each
 * parse. A parse needs the preparation first, then the options, and the last error read before
 * another parse clears it.
 */
#include "common/XmlSafeInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <mutex>

namespace sorvane {
namespace {

// With no input returned, libxml2 has nothing to load for an external entity or DTD.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

void silentErrors(void*, const char*, ...) {}

void initialiseLibxml() {
    static std::once_flag once;
    // call_once makes threads that arrive together wait until the loader is in place.
    std::call_once(once, [] {
        xmlInitParser();
        // Nothing outside the document is ever read, whatever it declares.
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
}

} // namespace

// XML_PARSE_NOENT, XML_PARSE_DTDLOAD and XML_PARSE_HUGE are left out, which keeps entity
// references as nodes, external DTDs unread and the built-in limits in force.
int safeXmlParseOptions() {
    // COMPACT keeps short texts inside their nodes: fewer allocations for documents of many
    // small values.
    return XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_COMPACT;
}

void prepareSafeXmlParse() {
    initialiseLibxml();
    xmlResetLastError();
    xmlSetGenericErrorFunc(nullptr, silentErrors);
}

QString lastXmlParseError() {
    const xmlError* e = xmlGetLastError();
    if (!e || !e->message)
        return QStringLiteral("not a well-formed XML document");
    // libxml2 ends its messages with a newline, hence the trimming.
    return QStringLiteral("line %1: %2").arg(e->line).arg(QString::fromUtf8(e->message).trimmed());
}

bool XmlInputFile::open(const QString& path, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
    if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file_.errorString();
        return false;
    }
    struct stat info {};
    // Tests the opened descriptor, not the path, so the answer holds for the file that will be
    // parsed.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error)
            *error = QStringLiteral("not a file");
        // Closing the QFile also closes the descriptor, which it owns by now.
        file_.close();
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (info.st_size == 0) {
        if (error)
            *error = QStringLiteral("the file is empty");
        file_.close();
        return false;
    }
    return true;
}

} // namespace sorvane
