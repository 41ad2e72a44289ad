#pragma once
// The fixed table of the 79 books; a title's position is the book's index.

#include <QString>

constexpr int bookCount = 79;

/// The title of book `index`; throws "List index out of bounds (%d)" outside 0..78.
QString bookTitle(int index);
