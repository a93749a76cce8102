#ifndef QRENCODING_H
#define QRENCODING_H

#include <qrcodegen.hpp>

#include <vector>

// The QR code of a text exactly as qrcodegen::QrCode::encodeText() makes it, mask and all, at a
// fraction of its cost: the library scores each of the eight masks by walking its grid module by
// module, which made the encoding the larger part of a supplement's printing. Here the code is
// encoded once with the first mask, the seven others are derived from its grid and scored on
// plain bytes, and the library encodes again only with the mask that scores best.
// Throws what encodeText() throws (a text too long for the largest code).
qrcodegen::QrCode encodeQrText(const char *text, qrcodegen::QrCode::Ecc ecl);

namespace QrMasks {

// The grid of `code` under each of the eight masks with their format bits, row by row
// (index y * size + x, 1 for a dark module), as the library would draw it with that mask.
std::vector<std::vector<unsigned char>> maskedGrids(const qrcodegen::QrCode &code);
// The library's penalty of a grid of that size; the lowest (the first of equals) wins.
long penalty(const std::vector<unsigned char> &grid, int size);

}

#endif // QRENCODING_H
