/*
 * Derives a two-stepper grid document from the field example by editing its text. The model is
 * changed first and saved under a new name, and the document is then pointed at that model, given
 * one more output and a second stepper, and saved as well. Both land in the fixture's own scratch
 * copy, which is filled before the constructor body runs.
 */
#include "NetcdfFixture.h"

#include <QFile>

namespace sorvane::test {

GridSweep::GridSweep() {
    QFile modelFile(examples.path("field-model.xml"));
    modelFile.open(QIODevice::ReadOnly);
    QByteArray model = modelFile.readAll();
    // The new input has to appear in three places: this list of references, the expression that
    // uses it, and an object of its own. The searched text must match the example exactly, spacing
    // included.
    model.replace("idrefs=\"soil.water soil.rain\"", "idrefs=\"soil.water soil.rain soil.boost\"");
    model.replace("water + rain * t", "water + rain * t * boost");
    model.replace("  <object type=\"QXOUTPUT\" id=\"soil.available\">",
                  "  <object type=\"QXINPUT\" id=\"soil.boost\">\n"
                  "    <attribute name=\"name\" type=\"string\">boost</attribute>\n"
                  "    <attribute name=\"value\" type=\"string\">1</attribute>\n"
                  "    <relationship name=\"parent\" type=\"1/1\" idrefs=\"soil\"/>\n"
                  "  </object>\n"
                  "  <object type=\"QXOUTPUT\" id=\"soil.available\">");
    examples.write("sweep-model.xml", model);

    QFile documentFile(examples.path("field-grid.sorvane"));
    documentFile.open(QIODevice::ReadOnly);
    QByteArray text = documentFile.readAll();
    text.replace("field-model.xml", "sweep-model.xml");
    text.replace("  </Output>\n", "  </Output>\n"
                                  "  <Output>\n"
                                  "    <PortPath>/World/Soil/available</PortPath>\n"
                                  "    <OutputPathName>field-available.txt</OutputPathName>\n"
                                  "  </Output>\n");
    // Start 1, step 1 and stop 2 give the two values of boostValues, so rows comes to 3 × 2 × 60 =
    // 360.
    text.replace("</Simulation>", "  <Steppers>\n"
                                  "    <PortPath>/World/Soil/boost</PortPath>\n"
                                  "    <Start>1</Start>\n"
                                  "    <Step>1</Step>\n"
                                  "    <Stop>2</Stop>\n"
                                  "  </Steppers>\n"
                                  "</Simulation>");
    document = examples.write("grid-sweep.sorvane", text);
}

} // namespace sorvane::test
