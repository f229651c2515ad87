#pragma once

#include <QString>

// Whether the GPX file at path is valid against the GPX 1.1 schema (tests/data/gpx-1.1.xsd), as
// xmllint (libxml2-utils) validates it: an empty text, or what xmllint said.
QString gpxSchemaProblems(const QString &path);
