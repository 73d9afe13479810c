/*
 * Gives the decoding steps one shared set of failure results. Each is a pointer to a string
 * literal, which lives as long as the program, so it can pass up through several calls without
 * anyone owning or freeing it. With null as success, a caller can test a step's result directly in
 * an if and return it unchanged.
 */
#pragma once
// The decoder's error texts. Internal steps return one of these (or nullptr
// for success) so that the hot loops carry no string objects.
namespace media::brotli_errors {

using Status = const char*;

// The prefix-code readers return this once the bit reader reports an overrun, which they ask for
// separately because the value read does not show it.
inline constexpr Status kEndOfInput = "brotli: unexpected end of input";
inline constexpr Status kReservedWindowBits = "brotli: reserved window bits";
inline constexpr Status kReservedMetadataBit = "brotli: reserved metadata bit";
inline constexpr Status kMetadataPastEnd = "brotli: metadata skip past end";
inline constexpr Status kUncompressedPastEnd = "brotli: uncompressed block past end";
inline constexpr Status kOutputLimit = "brotli: output exceeds limit";
inline constexpr Status kTrailingGarbage = "brotli: trailing garbage after final block";
// Covers two cases: a symbol at or past the alphabet size, and a symbol listed twice.
inline constexpr Status kBadSimpleSymbol = "brotli: bad simple code symbol";
inline constexpr Status kBadCodeLengthCode = "brotli: bad code-length code";
inline constexpr Status kBadCodeLengthSymbol = "brotli: bad code-length symbol";
inline constexpr Status kRepeatPastAlphabet = "brotli: repeat past alphabet";
// Raised while the code lengths are being read; kOverSubscribedPrefixCode comes from the table
// builder.
inline constexpr Status kOverSubscribedCode = "brotli: over-subscribed code";
inline constexpr Status kEmptyPrefixCode = "brotli: empty prefix code";
inline constexpr Status kCodeLengthTooLong = "brotli: code length > 15";
inline constexpr Status kOverSubscribedPrefixCode = "brotli: over-subscribed prefix code";
// Not raised for a code of one symbol.
inline constexpr Status kIncompletePrefixCode = "brotli: incomplete prefix code";
inline constexpr Status kBadBlockCountSymbol = "brotli: bad block count symbol";
inline constexpr Status kBlockTypeOutOfRange = "brotli: block type out of range";
inline constexpr Status kContextMapRunOverflow = "brotli: context-map run overflow";
inline constexpr Status kContextMapValueOutOfRange = "brotli: context-map value out of range";
inline constexpr Status kInsertPastMetaBlock = "brotli: insert past meta-block length";
inline constexpr Status kNonPositiveDistance = "brotli: non-positive distance";
inline constexpr Status kCopyPastMetaBlock = "brotli: copy past meta-block length";
inline constexpr Status kBadDictionaryWordLength = "brotli: bad dictionary word length";
inline constexpr Status kBadDictionaryTransform = "brotli: bad dictionary transform";
inline constexpr Status kDictionaryWordPastMetaBlock = "brotli: dictionary word past meta-block length";

}  // namespace media::brotli_errors
