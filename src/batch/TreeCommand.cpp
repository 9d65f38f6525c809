/*
 * Prints the model tree of a file to standard output. treeCommand loads the tree, then lets the
 * text or JSON writer walk it and pass its pieces to a sink, which collects them in ChunkedOutput.
 * A false from the sink tells the writer that a write failed. The last pieces reach standard
 * output only through the closing flush.
 */
#include "batch/TreeCommand.h"

#include "batch/BatchDocument.h"
#include "batch/BatchOutput.h"
#include "batch/CommandLine.h"
#include "document/ModelOutline.h"
#include "document/ModelTree.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sorvane {

namespace {

// Gathers the outline's pieces into writes of a useful size.
class ChunkedOutput {
public:
    bool add(QByteArrayView bytes) {
        pending_.append(bytes.data(), bytes.size());
        // The size is tested after appending, so a write can exceed 65536 bytes: 65000 waiting
        // plus a piece of 1000 goes out as 66000.
        return pending_.size() < chunkSize || flush();
    }
    bool flush() {
        // fwrite may only fill the C library's buffer, so fflush is needed to learn of a full disk
        // or a closed pipe. With nothing pending, both tests hold for a working stream.
        const bool written = std::fwrite(pending_.constData(), 1, size_t(pending_.size()),
                                         stdout) == size_t(pending_.size()) &&
                             std::fflush(stdout) == 0;
        // Emptied after a failure too, so the same bytes are not written again.
        pending_.resize(0);
        return written;
    }

private:
    static constexpr qsizetype chunkSize = qsizetype(1) << 16;
    QByteArray pending_;
};

} // namespace

int treeCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Prints JSON."));
    parser.addOption(json);
    const CommandHelp help{
        QStringLiteral("tree"),
        QStringLiteral("[--json] FILE"),
        QStringLiteral("Prints the model tree as the document window's outline shows it: one node "
                       "a line, indented by level, with each node's class and each port's port "
                       "path. FILE is a simulation document (the model it names is read) or a "
                       "model document. The outline is written as it is walked; with --json it "
                       "is nested objects, one node a line, without indentation."),
        {QStringLiteral("FILE")},
        {QStringLiteral("A simulation document or a model document.")},
    };
    if (const auto done = parseCommandLine(parser, arguments, help))
        return *done;

    QString error;
    auto tree = modelTreeForFile(parser.positionalArguments().constFirst(), &error);
    if (!tree)
        return reportFailure(error);
    ChunkedOutput out;
    const OutlineSink sink = [&out](QByteArrayView bytes) { return out.add(bytes); };
    const bool written =
        parser.isSet(json) ? writeOutlineJson(*tree, sink) : writeOutlineText(*tree, sink);
    // If the walk failed, the final flush is skipped; otherwise it writes the remainder below one
    // chunk.
    if (!written || !out.flush())
        return reportFailure(QStringLiteral("tree: could not write the outline to standard "
                                            "output: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return BatchSucceeded;
}

} // namespace sorvane
