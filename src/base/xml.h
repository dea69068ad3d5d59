#pragma once
// The shared XML document of the reply parsers and the depth-first walk over it.
#include <QByteArray>
#include <QString>

#include <functional>
#include <pugixml.hpp>

// The one shared document (made on first call). UI thread only.
pugi::xml_document& NewXMLDocument();

// Loads text into the shared document, replacing what it held. A malformed text leaves the
// document empty and gives false (with the reason in error when asked); it never throws.
bool LoadXMLDocument(const QByteArray& text, QString* error = nullptr);

using XMLNodeProc = std::function<void(pugi::xml_node node)>;

// Walks the child list of parent depth-first: for each node in order the enter callback, the
// walk over its children, then the leave callback. Either callback may be empty. The walk
// keeps its own stack, so a deeply nested document cannot exhaust the thread's stack.
void WalkXMLNodes(pugi::xml_node parent, const XMLNodeProc& leave, const XMLNodeProc& enter);

// The node's name, and the text of an element (its first text child), as QString.
QString XMLNodeName(pugi::xml_node node);
QString XMLNodeText(pugi::xml_node node);
// The text, at most maxChars UTF-16 units of it (never half a character); only that much of a
// longer text is ever decoded. cut: whether the text was longer.
QString XMLNodeText(pugi::xml_node node, qsizetype maxChars, bool* cut = nullptr);
QString XMLAttribute(pugi::xml_node node, const char* name);
