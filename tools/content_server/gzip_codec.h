#pragma once

#include <QByteArray>

#include <optional>

// gzip streams (RFC 1952) through zlib.
QByteArray gzipCompress(const QByteArray &data);
// Nothing when the bytes are not one complete gzip stream.
std::optional<QByteArray> gzipDecompress(const QByteArray &data);
