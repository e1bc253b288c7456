// Tests of splitting the ORDER BY clause off a statement's text: the head before the clause and
// each term with its direction, or the statement refused (it is then only ever read forward).
#include "platform/db/order_by.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each row of one table gives a statement's text with its expected split, and a single
// parameterized test runs db::splitOrder on that text and compares the outcome. A refused row
// needs only its name and text, since the test stops once it sees that no split came back. An
// accepted row is compared in three parts: the head, the offset where the select list begins and
// the list of terms. Term holds an expected term as UTF-8 text, which the test turns into QString
// pairs so that the whole list compares at once.
struct Term {
    const char* text;
    // False both for a term without a direction and for one with ASC, so "a" and "a ASC" give the
    // same pair; only DESC makes it true, and the direction word is not part of the text.
    bool descending;
};

// A statement's text and its split: refused, or the head, where the select list begins and the
// terms.
struct SplitCase {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    const char* sql;
    bool refused;
    // Ends right before ORDER and keeps the blank or line break in front of it: "SELECT * FROM t
    // ORDER BY a" gives "SELECT * FROM t " with the trailing space. The defaults from here on let
    // a refused case stop after its flag.
    const char* head = "";
    // Offset just past the keywords that open the statement, counted in QString units. SELECT
    // alone gives 6; SELECT ALL gives 6 + 1 + 3 = 10.
    qsizetype listBegin = 6;
    // In the order of the clause, since the comparison is by position. A quoted name keeps its
    // quotes and an expression its inner blanks, as in "a + b".
    std::vector<Term> terms = {};
};

// The initializers are positional: name, text, refused, head, list offset, terms. A case with
// several commas shows which of them separate terms: "coalesce(a, b) DESC, c" is two terms, not
// three, because the first comma stands inside parentheses.
const SplitCase splitCases[] = {
    // The clause and its terms.
    {"OneTerm", "SELECT a, b FROM t ORDER BY a", false, "SELECT a, b FROM t ", 6, {{"a", false}}},
    {"Ascending", "SELECT * FROM t ORDER BY a ASC", false, "SELECT * FROM t ", 6, {{"a", false}}},
    {"Descending", "SELECT * FROM t ORDER BY a DESC", false, "SELECT * FROM t ", 6, {{"a", true}}},
    {"SeveralTerms", "SELECT * FROM t ORDER BY a DESC, b, c ASC", false, "SELECT * FROM t ", 6,
     {{"a", true}, {"b", false}, {"c", false}}},
    {"LowerCaseKeywords", "select * from t order by a desc, b asc", false, "select * from t ", 6,
     {{"a", true}, {"b", false}}},
    {"MixedCaseKeywords", "Select * From t Order By a Desc", false, "Select * From t ", 6, {{"a", true}}},
    {"LinesAndIndents", "SELECT a\nFROM t\nORDER BY\n    a\n    DESC,\n    b\n", false, "SELECT a\nFROM t\n", 6,
     {{"a", true}, {"b", false}}},
    {"TrailingBlanks", "SELECT * FROM t ORDER BY a DESC  \n", false, "SELECT * FROM t ", 6, {{"a", true}}},
    {"SelectAll", "SELECT ALL a FROM t ORDER BY a", false, "SELECT ALL a FROM t ", 10, {{"a", false}}},
    {"JapaneseColumn", "SELECT 日付, 金額 FROM t ORDER BY 日付 DESC", false, "SELECT 日付, 金額 FROM t ", 6,
     {{"日付", true}}},
    {"QualifiedColumn", "SELECT t.a FROM t ORDER BY t.a DESC", false, "SELECT t.a FROM t ", 6, {{"t.a", true}}},
    {"ResultColumnNumber", "SELECT a, b FROM t ORDER BY 2 DESC", false, "SELECT a, b FROM t ", 6, {{"2", true}}},
    {"Parameter", "SELECT * FROM t ORDER BY :k DESC", false, "SELECT * FROM t ", 6, {{":k", true}}},
    {"DoubleQuotedNames", "SELECT * FROM t ORDER BY \"x y\" DESC, \"a\"\"b\"", false, "SELECT * FROM t ", 6,
     {{"\"x y\"", true}, {"\"a\"\"b\"", false}}},
    {"BracketAndBacktickNames", "SELECT * FROM t ORDER BY [z] DESC, `w`", false, "SELECT * FROM t ", 6,
     {{"[z]", true}, {"`w`", false}}},
    {"QuotedKeywordAsName", "SELECT * FROM t ORDER BY \"desc\"", false, "SELECT * FROM t ", 6,
     {{"\"desc\"", false}}},
    {"Expression", "SELECT * FROM t ORDER BY a + b DESC", false, "SELECT * FROM t ", 6, {{"a + b", true}}},
    {"CommaInsideFunction", "SELECT * FROM t ORDER BY coalesce(a, b) DESC, c", false, "SELECT * FROM t ", 6,
     {{"coalesce(a, b)", true}, {"c", false}}},
    {"Collate", "SELECT * FROM t ORDER BY name COLLATE NOCASE DESC", false, "SELECT * FROM t ", 6,
     {{"name COLLATE NOCASE", true}}},
    {"CaseExpression", "SELECT * FROM t ORDER BY CASE WHEN a THEN 1 ELSE 2 END DESC", false, "SELECT * FROM t ", 6,
     {{"CASE WHEN a THEN 1 ELSE 2 END", true}}},
    {"CommaInList", "SELECT a, b, c FROM t WHERE a IN (1, 2) ORDER BY c", false,
     "SELECT a, b, c FROM t WHERE a IN (1, 2) ", 6, {{"c", false}}},

    // ORDER BY where the scan must not see it: in literals, names, comments and parentheses.
    {"OrderByInString", "SELECT 'ORDER BY x' AS s FROM t ORDER BY a", false, "SELECT 'ORDER BY x' AS s FROM t ", 6,
     {{"a", false}}},
    {"OrderByOnlyInString", "SELECT 'ORDER BY x' AS s FROM t", true},
    {"QuoteInString", "SELECT 'it''s, ORDER BY' FROM t ORDER BY a", false, "SELECT 'it''s, ORDER BY' FROM t ", 6,
     {{"a", false}}},
    {"OrderByInQuotedName", "SELECT \"ORDER BY\" FROM t ORDER BY a", false, "SELECT \"ORDER BY\" FROM t ", 6,
     {{"a", false}}},
    {"OrderByInBlockComment", "SELECT a /* ORDER BY b */ FROM t ORDER BY a", false,
     "SELECT a /* ORDER BY b */ FROM t ", 6, {{"a", false}}},
    {"OrderByInLineComment", "SELECT a -- ORDER BY b\nFROM t ORDER BY a", false, "SELECT a -- ORDER BY b\nFROM t ",
     6, {{"a", false}}},
    {"SubqueryOrder", "SELECT * FROM (SELECT a FROM t ORDER BY a DESC)", true},
    {"SubqueryOrderAndOwn", "SELECT * FROM (SELECT a FROM t ORDER BY a DESC LIMIT 5) ORDER BY a", false,
     "SELECT * FROM (SELECT a FROM t ORDER BY a DESC LIMIT 5) ", 6, {{"a", false}}},
    {"WindowFunctionOrder", "SELECT a, row_number() OVER (ORDER BY b) FROM t ORDER BY a", false,
     "SELECT a, row_number() OVER (ORDER BY b) FROM t ", 6, {{"a", false}}},
    {"DistinctInAggregate", "SELECT count(DISTINCT a) FROM t ORDER BY 1", false,
     "SELECT count(DISTINCT a) FROM t ", 6, {{"1", false}}},
    {"KeywordsInString", "SELECT 'UNION GROUP LIMIT' FROM t ORDER BY a", false,
     "SELECT 'UNION GROUP LIMIT' FROM t ", 6, {{"a", false}}},

    // What cannot be read in the reversed order by swapping the directions of the terms.
    {"NoOrder", "SELECT * FROM t", true},
    {"Union", "SELECT a FROM t UNION SELECT a FROM u ORDER BY a", true},
    {"UnionAll", "SELECT a FROM t UNION ALL SELECT a FROM u ORDER BY a", true},
    {"Intersect", "SELECT a FROM t INTERSECT SELECT a FROM u ORDER BY a", true},
    {"Except", "SELECT a FROM t EXCEPT SELECT a FROM u ORDER BY a", true},
    {"GroupBy", "SELECT a, count(*) FROM t GROUP BY a ORDER BY a", true},
    {"Distinct", "SELECT DISTINCT a FROM t ORDER BY a", true},
    {"WindowClause", "SELECT a, sum(b) OVER w FROM t WINDOW w AS (ORDER BY a) ORDER BY a", true},
    {"Limit", "SELECT * FROM t ORDER BY a LIMIT 10", true},
    {"LimitOffset", "SELECT * FROM t ORDER BY a LIMIT 10 OFFSET 5", true},
    {"NullsLast", "SELECT * FROM t ORDER BY a NULLS LAST", true},
    {"LineCommentAfterClause", "SELECT * FROM t ORDER BY a -- newest first", true},
    {"BlockCommentAfterClause", "SELECT * FROM t ORDER BY a /* newest first */", true},
    {"BlockCommentInTerm", "SELECT * FROM t ORDER BY a /* x */ DESC", true},
    {"NoTerm", "SELECT * FROM t ORDER BY", true},
    {"EmptyLastTerm", "SELECT * FROM t ORDER BY a,", true},
    {"DirectionOnly", "SELECT * FROM t ORDER BY DESC", true},
    {"TrailingSemicolon", "SELECT * FROM t ORDER BY a DESC;", true},
    {"SecondStatement", "SELECT * FROM t ORDER BY a; SELECT 1", true},
    {"With", "WITH x AS (SELECT a FROM t) SELECT a FROM x ORDER BY a", true},
    {"Values", "VALUES (1), (2) ORDER BY 1", true},
    {"Pragma", "PRAGMA table_info(t)", true},
    {"Empty", "", true},
    {"UnclosedString", "SELECT 'abc FROM t ORDER BY a", true},
    {"UnclosedName", "SELECT [abc FROM t ORDER BY a", true},
    {"UnclosedComment", "SELECT a FROM t ORDER BY a /* newest", true},
    {"UnclosedParenthesis", "SELECT * FROM t WHERE (a = 1 ORDER BY a", true},
    {"ExtraParenthesis", "SELECT * FROM t WHERE a = 1) ORDER BY a", true},
};

// gtest finds this overload by the argument's type, so it has to stay in the namespace of
// SplitCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// The terms as "term DESC, term ASC", for a failure's message.
std::string termsOf(const db::OrderedSelect& split) {
    std::string out;
    // The separator is chosen by whether anything has been written yet, so the terms {a, true} and
    // {b, false} give "a DESC, b ASC". The parentheses are needed because + binds tighter than the
    // conditional operator.
    for (const auto& [term, descending] : split.terms)
        out += (out.empty() ? "" : ", ") + term.toStdString() + (descending ? " DESC" : " ASC");
    return out;
}

class SplitOrder : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitOrder, GivesHeadAndTermsOrRefuses) {
    const SplitCase& c = GetParam();
    // The texts are UTF-8 in the source and some hold Japanese names, so they are decoded
    // explicitly; the offset then counts QString characters, not bytes.
    const std::optional<db::OrderedSelect> split = db::splitOrder(QString::fromUtf8(c.sql));
    if (c.refused) {
        // The streamed part is evaluated only when the expectation fails, which is just when split
        // holds a value, so dereferencing it here is valid.
        EXPECT_FALSE(split.has_value()) << "head: " << split->head.toStdString() << "\nterms: " << termsOf(*split);
        // A refused case carries only default values for the head and the terms, which must not be
        // compared.
        return;
    }
    // An ASSERT, not an EXPECT: the lines below dereference split, so the test has to end here
    // when the statement was refused.
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->head, QString::fromUtf8(c.head));
    EXPECT_EQ(split->listBegin, c.listBegin);
    // Comparing whole vectors checks the number of terms, their order and each direction in one
    // step, so a missing or extra term fails too.
    std::vector<std::pair<QString, bool>> terms;
    for (const Term& t : c.terms) terms.emplace_back(QString::fromUtf8(t.text), t.descending);
    EXPECT_EQ(split->terms, terms);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitOrder, ::testing::ValuesIn(splitCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
