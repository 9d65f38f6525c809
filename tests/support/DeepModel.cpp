/*
 * Writes a model document as text, in one pass from the root down. Each object names its
 * neighbours by id, so the parent and children lists of two objects must agree for the chain to
 * hold together.
 */
#include "support/DeepModel.h"

namespace sorvane::test {

QByteArray deepChainModel(int levels, bool cycle) {
    // In a loop the first level must have no parent yet when the deepest lists it, so the root
    // does not list it then.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database>\n"
                     "<object type=\"QXLEVEL\" id=\"root\"><attribute name=\"name\">World"
                     "</attribute>" +
                     QByteArray(cycle ? "" : "<relationship name=\"children\" idrefs=\"l0\"/>") +
                     "</object>\n";
    // Each level names the one before and the one after: with three levels, l1 has parent l0 and
    // child l2, while l0 hangs from the root.
    for (int i = 0; i < levels; ++i) {
        const QByteArray id = "l" + QByteArray::number(i);
        const QByteArray parent = i == 0 ? "root" : "l" + QByteArray::number(i - 1);
        // The deepest level has no next level and holds the pump instead.
        QByteArray child = i + 1 < levels ? "l" + QByteArray::number(i + 1) : "pump";
        // Ids in a list are parted by a space, so the deepest level then reads "pump l0".
        if (cycle && i + 1 == levels)
            child += " l0";
        xml += "<object type=\"QXLEVEL\" id=\"" + id + "\"><attribute name=\"name\">L" +
               QByteArray::number(i) + "</attribute><relationship name=\"parent\" idrefs=\"" +
               parent + "\"/><relationship name=\"children\" idrefs=\"" + child + "\"/></object>\n";
    }
    // The pump's parent is the last level made, l2 of three. This needs at least one level: with
    // none, the id would be "l-1".
    const QByteArray bottom = "l" + QByteArray::number(levels - 1);
    xml += "<object type=\"QXEXPRESSION\" id=\"pump\"><attribute name=\"name\">Pump</attribute>"
           "<relationship name=\"parent\" idrefs=\"" +
           bottom +
           "\"/><relationship name=\"inputs\" idrefs=\"rate\"/>"
           "<relationship name=\"outputs\" idrefs=\"flow\"/></object>\n"
           "<object type=\"QXINPUT\" id=\"rate\"><attribute name=\"name\">rate</attribute>"
           "<attribute name=\"value\">2</attribute>"
           "<relationship name=\"parent\" idrefs=\"pump\"/></object>\n"
           "<object type=\"QXOUTPUT\" id=\"flow\"><attribute name=\"name\">flow</attribute>"
           "<attribute name=\"varid\">1</attribute>"
           "<attribute name=\"expression\">2 * rate</attribute>"
           "<attribute name=\"recordp\">YES</attribute>"
           "<relationship name=\"parent\" idrefs=\"pump\"/></object>\n"
           "</database>\n";
    return xml;
}

} // namespace sorvane::test
