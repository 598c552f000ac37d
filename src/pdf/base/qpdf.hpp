#pragma once

// The PDF object model used throughout: qpdf. Include through here so every translation
// unit sees the same settings.

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
