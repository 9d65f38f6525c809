/*
 * Turns a settings record into the bytes of a simulation document and back. Two tables pair
 * element names with record keys: writing and the check before it walk both, while reading uses
 * the second for the row lists and handles the single elements one by one. Saving checks the
 * values, builds the tree and encodes it before the destination is opened. Loading goes from
 * size-limited file bytes through the parser to a new record, and a null result means failure.
 */
#include "document/SimulationFile.h"

#include "common/ControlCharacters.h"
#include "common/MacRoman.h"
#include "common/NumberText.h"
#include "common/ReadableFile.h"
#include "common/SafeFile.h"
#include "common/SafeSettingsFormat.h"
#include "document/SettingKeys.h"

#include <QFile>
#include <QSettings>
#include <QUrl>

namespace sorvane::SimulationFile {
namespace {

using Node = XmlDocument::Node;

// Both names are plain C strings, read by s() up to a terminating zero, so a key's data() must end
// in one.
struct Field {
    const char* element;
    const char* key;
};

// The order here is the order of the elements in the file. An entry added here is written and
// checked, but convertFromXML has to read it separately.
constexpr Field kSingleElements[] = {
    {"ModelPath", SettingKeys::modelPath.data()},
    {"StepsPerDay", SettingKeys::stepsPerDay.data()},
    {"StartDay", SettingKeys::startDay.data()},
    {"RunLength", SettingKeys::runLength.data()},
    {"ReportStep", SettingKeys::reportStep.data()},
    {"Dimensions", SettingKeys::dimensions.data()},
    {"GCD", SettingKeys::gcd.data()},
};

// Describes a repeated element: each occurrence under the root is one row of the list stored under
// the key `list`.
struct RowKind {
    const char* element;
    const char* list;
    std::initializer_list<Field> children;
};

// Writing, checking and reading all follow this table, so a child added here takes part in all
// three. The file holds the Output rows first, then Initialization, then Steppers.
const RowKind kRowKinds[] = {
    {"Output",
     SettingKeys::outputs.data(),
     {{"PortPath", SettingKeys::portPath.data()},
      {"OutputPathName", SettingKeys::outputPath.data()}}},
    {"Initialization",
     SettingKeys::initializations.data(),
     {{"PortPath", SettingKeys::portPath.data()},
      {"Coordinates", SettingKeys::coordinates.data()},
      {"Value", SettingKeys::value.data()}}},
    {"Steppers",
     SettingKeys::steppers.data(),
     {{"PortPath", SettingKeys::portPath.data()},
      {"Start", SettingKeys::start.data()},
      {"Step", SettingKeys::step.data()},
      {"Stop", SettingKeys::stop.data()}}},
};

QString s(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// A row child that is missing leaves its key absent; a present but empty one gives empty text.
void copyLastChild(Node element, const char* childName, const char* key, Row& row) {
    // When a child occurs more than once, the last one counts.
    if (Node child = XmlDocument::lastChildElement(element, s(childName)))
        row.insert(s(key), XmlDocument::text(child));
}

// Older files name a port by part and port name instead of a path; that form wins when present.
void readPortPath(Node element, Row& row, bool olderFormAllowed) {
    if (olderFormAllowed) {
        if (Node part = XmlDocument::lastChildElement(element, s("PartName"))) {
            const QString port =
                XmlDocument::text(XmlDocument::lastChildElement(element, s("PortName")));
            // Part "a" and port "b" give "a/b". The two-argument arg() fills both places at once,
            // so a "%2" inside a part name stays as it is.
            row.insert(SettingKeys::portPath,
                       QStringLiteral("%1/%2").arg(XmlDocument::text(part), port));
            return;
        }
    }
    copyLastChild(element, "PortPath", SettingKeys::portPath.data(), row);
}

RowList readRows(Node root, const RowKind& kind) {
    RowList rows;
    for (Node element : XmlDocument::childElements(root, s(kind.element))) {
        Row row;
        // Steppers rows take their port from PortPath alone; a PartName in one is ignored.
        const bool olderFormAllowed = qstrcmp(kind.element, "Steppers") != 0;
        readPortPath(element, row, olderFormAllowed);
        for (const Field& field : kind.children) {
            // The port path is already settled. Copying it here would overwrite a path joined from
            // part and port names when the element also has a PortPath.
            if (qstrcmp(field.key, SettingKeys::portPath.data()) != 0)
                copyLastChild(element, field.element, field.key, row);
        }
        rows.push_back(row);
    }
    return rows;
}

// Files with a step length instead of a step count are converted by the reciprocal: "0.25" becomes
// "4.000000", since %f writes six decimals.
QString stepsPerDayFromDt(const QString& dtText) {
    const float d = floatValue(dtText);
    const float stepsPerDay = 1.0f / d;
    return QString::asprintf("%f", static_cast<double>(stepsPerDay));
}

} // namespace

XmlDocument convertToXML(const SettingsRecord& record) {
    XmlDocument document = XmlDocument::withRoot(s("Simulation"));
    Node root = document.root();
    for (const Field& field : kSingleElements)
        XmlDocument::addChild(root, s(field.element), record.text(s(field.key)));
    for (const RowKind& kind : kRowKinds) {
        for (const QVariant& rowValue : record.rows(s(kind.list))) {
            const Row row = rowValue.toMap();
            Node element = XmlDocument::addChild(root, s(kind.element));
            // Every child is written, even for a key the row lacks, so after a save and a load
            // that key is present in the row.
            for (const Field& field : kind.children)
                XmlDocument::addChild(element, s(field.element),
                                      recordText(row.value(s(field.key))));
        }
    }
    return document;
}

namespace {

// Why a value cannot be written so that it reads back: a control character, which XML cannot
// hold (the file could never be opened again), or a date outside the years the file form holds.
std::optional<QString> unwritable(const QVariant& value) {
    // The year check applies to values held as dates only; a start day held as text goes straight
    // to the character check.
    if (value.typeId() == QMetaType::QDateTime && !isWritableDate(value.toDateTime()))
        return QStringLiteral("The start day %1 lies outside the years 1 to 9999 in UTC.")
            .arg(value.toDateTime().toString(Qt::ISODate));
    return controlCharacterProblem(recordText(value));
}

// Walks the same tables as convertToXML and stops at the first problem. Record keys outside the
// tables are neither checked nor written.
std::optional<QString> firstUnwritable(const SettingsRecord& record) {
    for (const Field& field : kSingleElements) {
        if (auto problem = unwritable(record.value(s(field.key))))
            return problem;
    }
    for (const RowKind& kind : kRowKinds) {
        for (const QVariant& rowValue : record.rows(s(kind.list))) {
            const Row row = rowValue.toMap();
            for (const Field& field : kind.children) {
                if (auto problem = unwritable(row.value(s(field.key))))
                    return problem;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> fileBytes(const SettingsRecord& record, QString* error) {
    if (const auto problem = firstUnwritable(record)) {
        if (error)
            *error = *problem;
        return std::nullopt;
    }
    const XmlDocument document = convertToXML(record);
    // The tree serializes to UTF-8, so it is decoded to a QString first and then encoded as a
    // whole to match the declaration.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"macintosh\"?>\n") +
                         QString::fromUtf8(document.serializeRoot());
    MacRomanEncodeError bad{};
    auto bytes = encodeMacRoman(text, &bad);
    // The code is padded to four hexadecimal digits: 0x3c9 is shown as U+03c9.
    if (!bytes && error) {
        *error =
            QStringLiteral("The character “%1” (U+%2) cannot be saved in a simulation document, "
                           "which is written in Mac OS Roman.")
                .arg(bad.character)
                .arg(bad.character.unicode(), 4, 16, QLatin1Char('0'));
    }
    return bytes;
}

bool writeToURL(const SettingsRecord& record, const QString& destination,
                const QString& currentLocation, QString* error) {
    // This comes before any step that can end the save, so "lastPath" changes even when the save
    // then fails.
    QSettings settings;
    if (currentLocation.isEmpty())
        settings.remove(s("lastPath"));
    else
        settings.setValue(s("lastPath"),
                          QUrl::fromLocalFile(currentLocation).toString(QUrl::FullyEncoded));
    // A settings file that cannot be written is logged; the document is still saved.
    SafeSettingsFormat::sync(settings);

    // The whole content is made before the destination is opened, so a value that cannot be
    // written leaves the file on disk untouched.
    const auto bytes = fileBytes(record, error);
    if (!bytes)
        return false;
    SafeFile file(destination);
    // The commit is reached only after a successful open and write.
    if (!file.open() || !file.write(*bytes) || !file.commit()) {
        if (error)
            *error = QStringLiteral("Could not save %1: %2").arg(destination, file.reason());
        return false;
    }
    return true;
}

SettingsRecordPtr convertFromXML(const XmlDocument& document, QString* error) {
    Node root = document.root();
    auto record = std::make_shared<SettingsRecord>();
    // Only presence is required: an empty element passes as empty text. With duplicates the first
    // one counts, unlike the row children above.
    for (const char* required : {"ModelPath", "Dimensions", "RunLength", "ReportStep"}) {
        Node element = XmlDocument::firstChildElement(root, s(required));
        if (!element) {
            if (error)
                *error = QStringLiteral("The document has no “%1” element.").arg(s(required));
            return nullptr;
        }
        QString key = s(required);
        // The record key is the element name with a small first letter: "RunLength" becomes
        // "runLength".
        key[0] = key[0].toLower();
        record->setValue(key, XmlDocument::text(element));
    }

    // GCD is optional, and none or several of them give "0".
    const auto gcd = XmlDocument::childElements(root, s("GCD"));
    record->setValue(SettingKeys::gcd, gcd.size() == 1 ? XmlDocument::text(gcd.front()) : s("0"));

    const auto startDays = XmlDocument::childElements(root, s("StartDay"));
    // No StartDay, or more than one, gives the reference date. A single one that cannot be read as
    // a date leaves the key absent instead.
    if (startDays.size() == 1) {
        const QDateTime date = dateFromText(XmlDocument::text(startDays.front()));
        if (date.isValid())
            record->setValue(SettingKeys::startDay, date);
    } else {
        record->setValue(SettingKeys::startDay, referenceDate());
    }

    const auto stepsPerDay = XmlDocument::childElements(root, s("StepsPerDay"));
    const auto dt = XmlDocument::childElements(root, s("Dt"));
    // A single StepsPerDay wins over Dt. When neither occurs exactly once, the key stays absent
    // and loading still succeeds.
    if (stepsPerDay.size() == 1)
        record->setValue(SettingKeys::stepsPerDay, XmlDocument::text(stepsPerDay.front()));
    else if (dt.size() == 1)
        record->setValue(SettingKeys::stepsPerDay,
                         stepsPerDayFromDt(XmlDocument::text(dt.front())));

    // The list is set even when the file has no such rows, so a loaded record holds an empty list,
    // not an absent key.
    for (const RowKind& kind : kRowKinds)
        record->setValue(s(kind.list), readRows(root, kind));
    return record;
}

SettingsRecordPtr loadDataRepresentation(const QByteArray& bytes, QString* error) {
    QString parseError;
    const XmlDocument document = XmlDocument::parse(bytes, &parseError);
    if (!document) {
        if (error)
            *error =
                QStringLiteral("The file is not a well-formed XML document (%1).").arg(parseError);
        return nullptr;
    }
    return convertFromXML(document, error);
}

std::optional<QByteArray> readDocumentBytes(const QString& path, QString* error) {
    return readRegularFile(path, maxDocumentBytes, error);
}

SettingsRecordPtr readFile(const QString& path, QString* error) {
    const auto bytes = readDocumentBytes(path, error);
    if (!bytes)
        return nullptr;
    return loadDataRepresentation(*bytes, error);
}

} // namespace sorvane::SimulationFile
