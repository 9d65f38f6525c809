/*
 * Builds the pump simulation's XML by filling three placeholders in a fixed template.
 */
#include "e2e/PumpDocument.h"

namespace sorvane::test {

QByteArray pumpDocument(long long days, long long reportStep, const QByteArray& extraRows) {
    QByteArray xml = R"(<?xml version="1.0" encoding="macintosh"?>
<Simulation>
  <ModelPath>pump-model.xml</ModelPath>
  <StepsPerDay>10</StepsPerDay>
  <StartDay>2001-01-01 00:00:00 +0000</StartDay>
  <RunLength>DAYS</RunLength>
  <ReportStep>REPORT</ReportStep>
  <Dimensions>{ 1, 1 }</Dimensions>
  <GCD>0</GCD>
  <Steppers>
    <PortPath>/World/Pump/rate</PortPath>
    <Start>1</Start>
    <Step>1</Step>
    <Stop>3</Stop>
  </Steppers>
EXTRA</Simulation>
)";
    // Each call replaces every match, so EXTRA goes last: the caller's rows may then contain DAYS
    // or REPORT without being rewritten.
    xml.replace("DAYS", QByteArray::number(days));
    xml.replace("REPORT", QByteArray::number(reportStep));
    xml.replace("EXTRA", extraRows);
    return xml;
}

} // namespace sorvane::test
