/*
 * Builds model and simulation documents as XML text, writes them to a scratch folder, runs the
 * engine on them as a separate process and reads back what it leaves. ModelText gathers objects
 * and SimulationText gathers row fragments; nothing is written until EngineScratch::run turns both
 * into files and hands the simulation's path to runTarnel. A run comes back as exit code and
 * captured streams, while the results are read separately from the path PrivateDirectory gives.
 * That path does not belong to the scratch folder, so readResults sees whatever file is there when
 * it is called.
 */
#include "EngineTestSupport.h"

#include <cstdlib>

#include "common/PrivateDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace sorvane::test {
namespace {

// Escapes <, >, & and the double quote, so the same text fits both element content and a
// double-quoted attribute.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

ModelText::ModelText() {
    // The root must stay the first object and "children" its first relationship, because
    // component() reaches both through front().
    objects_.push_back({QStringLiteral("QXLEVEL"),
                        QStringLiteral("root"),
                        {{QStringLiteral("name"), QStringLiteral("World")}},
                        {{QStringLiteral("children"), QString()}}});
}

// The pointer leads into objects_, so it holds only until the next object is added. An unknown id
// gives null.
ModelObject* ModelText::find(const QString& id) {
    for (ModelObject& object : objects_) {
        if (object.id == id)
            return &object;
    }
    return nullptr;
}

// The object goes in as given: unlike component(), this adds no id to the root's children and no
// parent.
ModelText& ModelText::object(ModelObject object) {
    objects_.push_back(std::move(object));
    return *this;
}

ModelText&
ModelText::component(const QString& type, const QString& id, const QString& name,
                     const std::vector<std::pair<QString, QString>>& inputs,
                     const std::vector<std::vector<std::pair<QString, QString>>>& outputs,
                     const std::vector<std::pair<QString, QString>>& attributes) {
    // Both references point into objects_ and would dangle once it grows, so the children list is
    // extended here, before the component and its ports are appended.
    ModelObject& root = objects_.front();
    QString& children = root.relationships.front().second;
    children += (children.isEmpty() ? QString() : QStringLiteral(" ")) + id;
    ModelObject comp{type, id, {{QStringLiteral("name"), name}}, {}};
    comp.attributes.insert(comp.attributes.end(), attributes.begin(), attributes.end());
    comp.relationships.push_back({QStringLiteral("parent"), QStringLiteral("root")});
    QStringList inputIds;
    QStringList outputIds;
    std::vector<ModelObject> ports;
    for (const auto& [inputName, value] : inputs) {
        ModelObject port{QStringLiteral("QXINPUT"),
                         id + QLatin1Char('.') + inputName,
                         {{QStringLiteral("name"), inputName}},
                         {{QStringLiteral("parent"), id}}};
        // An empty value leaves the attribute out altogether instead of writing an empty one.
        if (!value.isEmpty())
            port.attributes.push_back({QStringLiteral("value"), value});
        inputIds << port.id;
        ports.push_back(port);
    }
    int varid = 0;
    for (const auto& outputAttributes : outputs) {
        ModelObject port{
            QStringLiteral("QXOUTPUT"), QString(), {}, {{QStringLiteral("parent"), id}}};
        // Outputs are numbered from 1 in the order given, so reordering a test's outputs changes
        // their varid.
        port.attributes.push_back({QStringLiteral("varid"), QString::number(++varid)});
        for (const auto& attribute : outputAttributes) {
            port.attributes.push_back(attribute);
            // The port's id comes from its "name" attribute, wherever that stands in the list:
            // "name" = "y" on component "c" gives "c.y". Without a name the id stays empty.
            if (attribute.first == QLatin1String("name"))
                port.id = id + QLatin1Char('.') + attribute.second;
        }
        outputIds << port.id;
        ports.push_back(port);
    }
    // An empty "idrefs" would name one empty id, so a component without ports lists none.
    if (!inputIds.isEmpty())
        comp.relationships.push_back({QStringLiteral("inputs"), inputIds.join(QLatin1Char(' '))});
    if (!outputIds.isEmpty())
        comp.relationships.push_back({QStringLiteral("outputs"), outputIds.join(QLatin1Char(' '))});
    objects_.push_back(comp);
    objects_.insert(objects_.end(), ports.begin(), ports.end());
    return *this;
}

// The input must already exist, so this follows the component() call that makes it; an unknown
// input id changes nothing. The source is not looked up and may be added later.
ModelText& ModelText::wire(const QString& inputId, const QString& sourceId) {
    if (ModelObject* input = find(inputId))
        input->relationships.push_back({QStringLiteral("source"), sourceId});
    return *this;
}

QString ModelText::xml() const {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database>\n");
    for (const ModelObject& object : objects_) {
        text += QStringLiteral("  <object type=\"%1\" id=\"%2\">\n")
                    .arg(escaped(object.type), escaped(object.id));
        // Passing the values to one arg() call fills the places in a single pass, so a "%1" inside
        // a name or value stays as it is. Chained calls would replace it.
        for (const auto& [name, value] : object.attributes)
            text += QStringLiteral("    <attribute name=\"%1\" type=\"string\">%2</attribute>\n")
                        .arg(escaped(name), escaped(value));
        for (const auto& [name, idrefs] : object.relationships)
            text += QStringLiteral("    <relationship name=\"%1\" type=\"0/0\" idrefs=\"%2\"/>\n")
                        .arg(escaped(name), escaped(idrefs));
        text += QStringLiteral("  </object>\n");
    }
    return text + QStringLiteral("</database>\n");
}

// Rows of each kind share one list, so the document holds them in the order of the calls.
SimulationText& SimulationText::output(const QString& portPath, const QString& file) {
    rows << QStringLiteral("<Output><PortPath>%1</PortPath><OutputPathName>%2</OutputPathName>"
                           "</Output>")
                .arg(escaped(portPath), escaped(file));
    return *this;
}

SimulationText& SimulationText::initialization(const QString& portPath, const QString& coordinates,
                                               const QString& value) {
    rows << QStringLiteral("<Initialization><PortPath>%1</PortPath><Coordinates>%2</Coordinates>"
                           "<Value>%3</Value></Initialization>")
                .arg(escaped(portPath), escaped(coordinates), escaped(value));
    return *this;
}

SimulationText& SimulationText::stepper(const QString& portPath, const QString& start,
                                        const QString& step, const QString& stop) {
    rows << QStringLiteral("<Steppers><PortPath>%1</PortPath><Start>%2</Start><Step>%3</Step>"
                           "<Stop>%4</Stop></Steppers>")
                .arg(escaped(portPath), start, step, stop);
    return *this;
}

QString SimulationText::xml() const {
    // The rows are already escaped and go in as markup; the single arg() call also leaves any
    // percent signs in them alone.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Simulation>"
                          "<ModelPath>%1</ModelPath><StepsPerDay>%2</StepsPerDay>"
                          "<StartDay>%3</StartDay><RunLength>%4</RunLength>"
                          "<ReportStep>%5</ReportStep><Dimensions>%6</Dimensions><GCD>0</GCD>"
                          "%7</Simulation>\n")
        .arg(escaped(modelPath), stepsPerDay, startDay, runLength, reportStep, dimensions,
             rows.join(QString()));
}

QStringList TarnelRun::errorLines() const {
    // Skipping empty parts also drops the one after the final newline, so the size of the list is
    // the number of messages lines.
    return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

EngineScratch::EngineScratch() = default;

QString EngineScratch::write(const QString& name, const QString& text) const {
    // Truncating lets a test write the same name again with shorter text and keep nothing of the
    // old.
    QFile file(path(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
    return file.fileName();
}

// The simulation is taken by value, so filling in the default model path does not alter the
// caller's copy. Each call overwrites the two documents of the one before.
TarnelRun EngineScratch::run(const ModelText& model, SimulationText simulation,
                             const QStringList& environment) const {
    write(QStringLiteral("model.xml"), model.xml());
    if (simulation.modelPath.isEmpty())
        simulation.modelPath = QStringLiteral("model.xml");
    return runTarnel({write(QStringLiteral("run.sorvane"), simulation.xml())}, environment);
}

namespace {

QProcessEnvironment environmentWith(const QStringList& environment) {
    // Starts from the test's own environment, and a setting replaces an inherited one of the same
    // name.
    QProcessEnvironment settings = QProcessEnvironment::systemEnvironment();
    // Only the first "=" divides name from value: "A=b=c" sets A to "b=c".
    for (const QString& setting : environment)
        settings.insert(setting.section(QLatin1Char('='), 0, 0),
                        setting.section(QLatin1Char('='), 1));
    return settings;
}

} // namespace

TarnelRun runTarnel(const QStringList& arguments, const QStringList& environment) {
    QProcess process;
    process.setProcessEnvironment(environmentWith(environment));
    process.start(QStringLiteral(SORVANE_BIN_DIR "/Tarnel"), arguments);
    TarnelRun run;
    // This also fails when the program could not be started, so that case gives the same message.
    // The exit code keeps its initial -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("Tarnel did not finish");
        return run;
    }
    // A crash is reported as -1, since exitCode() has meaning only after a normal exit.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void expectTerminateLeavesNoFiles(const QString& document, const QByteArray& announcement,
                                  const QString& folder, const QString& leftovers,
                                  const QStringList& environment) {
    QProcess process;
    process.setProcessEnvironment(environmentWith(environment));
    process.start(QStringLiteral(SORVANE_BIN_DIR "/Tarnel"), {document});
    // A failed ASSERT returns from this function alone, which is why it returns void; the calling
    // test carries on.
    ASSERT_TRUE(process.waitForStarted());
    QByteArray out;
    // Output is gathered across reads because the announcement may arrive in pieces. The 30
    // seconds bound each wait, not the whole loop, and the check below tells a match from a
    // timeout or an early end.
    while (!out.contains(announcement) && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.contains(announcement));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(30000));
    // On Unix terminate() sends SIGTERM, which by default would count as a crash exit. A normal
    // exit with code 1 shows that the engine caught it and ended by itself.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    // The stop the user asked for is said as such, not as an error.
    EXPECT_EQ(process.readAllStandardError().trimmed(), QByteArray("Tarnel: stopped on request"));
    // What is left is for a resume: the record, the journal and the partial files.
    QStringList left = QDir(QFileInfo(resultsPath()).path()).entryList(QDir::Files);
    left.removeIf([](const QString& name) {
        return name == QStringLiteral("run.json") ||
               name == QStringLiteral("run-document.sorvane") ||
               name == QStringLiteral("Tarnel.journal") ||
               name.endsWith(QStringLiteral(".partial"));
    });
    EXPECT_EQ(left, QStringList());
    // The leftovers text is a wildcard name filter, as entryList takes it.
    EXPECT_EQ(QDir(folder).entryList({leftovers}, QDir::Files), QStringList());
}

QStringList filesButResumeOnes(const QString& directory) {
    QStringList left = QDir(directory).entryList(QDir::Files);
    // These are the same names that expectTerminateLeavesNoFiles allows, so a change to one list
    // belongs in both.
    left.removeIf([](const QString& name) {
        return name == QStringLiteral("run.json") ||
               name == QStringLiteral("run-document.sorvane") ||
               name == QStringLiteral("Tarnel.journal") ||
               name.endsWith(QStringLiteral(".partial"));
    });
    return left;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString resultsPath() {
    return PrivateDirectory::resultsPath().value_or(QString());
}

std::vector<QStringList> readResults() {
    std::vector<QStringList> lines;
    QFile file(resultsPath());
    // An empty path from resultsPath() fails to open too, so a refused directory and a missing
    // file both give no lines.
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QList<QByteArray> raw = file.readAll().split('\n');
    for (const QByteArray& line : raw) {
        // Empty lines go, but empty fields between tabs stay, which keeps the column indexes
        // right.
        if (!line.isEmpty())
            lines.push_back(QString::fromLatin1(line).split(QLatin1Char('\t')));
    }
    return lines;
}

Attrs recorded(const QString& name, Attrs more) {
    Attrs attributes{{QStringLiteral("name"), name},
                     {QStringLiteral("recordp"), QStringLiteral("YES")}};
    attributes.insert(attributes.end(), more.begin(), more.end());
    return attributes;
}

Attrs recorded(const QString& name, const QString& expression) {
    // The braced pair makes an Attrs, so this calls the other overload and not itself.
    return recorded(name, {{QStringLiteral("expression"), expression}});
}

float field(const QStringList& line, int index) {
    // value() gives an empty string for an index out of range, and strtof turns that, like text
    // that is no number, into 0. A test expecting 0 should therefore check the line's size as
    // well.
    return std::strtof(line.value(index).toLatin1().constData(), nullptr);
}

} // namespace sorvane::test
