// The player's own books: rows after the 79 books in the book list, each with its own file in
// wrd/own/ and its own record key.
#include "booktable.h"
#include "mainwindow.h"

#include <QListWidget>

void TForm1::addOwnBookRows() {
    const std::vector<lists::OwnBook> books = lists::readOwnBooks(m_programDir);
    for (size_t k = ownbooks.size(); k < books.size(); ++k) {
        ownbooks.push_back(books[k]);
        combobox2->addItem(books[k].title);
    }
}

bool TForm1::isOwnBook(int index) const {
    return index >= bookCount && index - bookCount < static_cast<int>(ownbooks.size());
}

QString TForm1::bookName(int index) const {
    if (isOwnBook(index))
        return ownbooks[size_t(index - bookCount)].title;
    return bookTitle(index);
}
