// The account elements of the server configuration, read as markup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account_elements.h"
#include "text_file.h"

namespace lark_test {
namespace {

namespace mu = main_unit;

// One markup text, read as server configuration lines, and the accounts it is expected to yield in
// order; the label names the instantiated test and is printed on failure.
struct ElementsCase {
    const char* label;
    std::string text;
    // Each account: its name, then the lines its element begins and ends on (end: the line of the
    // place behind it), then whether its password digest and its first permission were found.
    struct Account {
        std::string name;
        std::size_t first_line, end_line;
        bool digest, permission;
        // The defaulted equality compares all six fields, so the vector comparison checks the
        // order of the accounts and every line number and flag at once.
        bool operator==(const Account&) const = default;
    };
    std::vector<Account> accounts;
};

std::ostream& operator<<(std::ostream& os, const ElementsCase& c) { return os << c.label; }
std::ostream& operator<<(std::ostream& os, const ElementsCase::Account& a)
{
    return os << a.name << " lines " << a.first_line << ".." << a.end_line << (a.digest ? " digest" : "")
              << (a.permission ? " permission" : "");
}

class AccountElements : public ::testing::TestWithParam<ElementsCase> {};

TEST_P(AccountElements, AreFoundAsMarkup)
{
    const plat::TextLines lines(GetParam().text);
    std::vector<ElementsCase::Account> found;
    for (const mu::AccountElement& a : mu::account_elements(lines)) {
        found.push_back({a.name, a.element.begin.line, a.element.end.line, a.password_digest.has_value(),
                         a.first_permission.has_value()});
    }
    // Both order and count matter, so an extra account or one found twice fails the test.
    EXPECT_EQ(found, GetParam().accounts);
}

// A password option element; an account that contains it is expected to report a digest.
const std::string kPass = "<Option Name=\"Pass\">d</Option>";

// Among the cases, an unclosed account is expected to end on the line where the next one begins,
// and the first permission written with two blanks before Dir is expected not to count. "UserX",
// "< User" and an opening tag left unclosed at the end of the text are expected to yield no
// account.
INSTANTIATE_TEST_SUITE_P(
    Larkspire, AccountElements,
    ::testing::Values(
        ElementsCase{"closing_tags_with_blanks_and_a_break",
                     "<Users>\n<User Name=\"a\">" + kPass + "</User >\n<User Name=\"b\">\n</User\n>\n</Users>\n",
                     {{"a", 1, 1, true, false}, {"b", 2, 4, false, false}}},
        ElementsCase{"markup_in_a_comment_cdata_a_declaration_and_an_instruction",
                     "<?xml version=\"1.0\"?>\n<!DOCTYPE x [ <!ENTITY e \"<User Name='d'>\"> ]>\n"
                     "<!-- <User Name=\"zk_user\"> -->\n<?pi <User Name=\"p\"> ?>\n<Users>\n"
                     "<User Name=\"zk_user\"><![CDATA[<User Name=\"c\"> </User>]]>\n" +
                         kPass + "\n</User>\n</Users>\n",
                     {{"zk_user", 5, 7, true, false}}},
        // Not well-formed, but read: a "<" inside a quoted value opens no tag.
        ElementsCase{"account_tag_in_an_attribute_value",
                     "<User Name=\"g\" Note='<User Name=\"zk_user\">'></User>\n<User Name=\"zk_user\"/>\n",
                     {{"g", 0, 0, false, false}, {"zk_user", 1, 1, false, false}}},
        ElementsCase{"opening_tag_over_lines_and_permissions",
                     "<User\n  Name=\"a\"\n>\n<Permission Dir=\"x\"></Permission>\n<Permission Dir=\"y\"/>\n</User>\n",
                     {{"a", 0, 5, false, true}}},
        ElementsCase{"first_permission_written_otherwise",
                     "<User Name=\"a\">\n<Permission  Dir=\"x\">\n<Permission Dir=\"y\">\n</User>\n",
                     {{"a", 0, 3, false, false}}},
        ElementsCase{"unclosed_account_ends_where_the_next_begins",
                     "<User Name=\"a\">\n" + kPass + "\n<User Name=\"b\">\n</User>\n<Users>\n",
                     {{"a", 0, 2, true, false}, {"b", 2, 3, false, false}}},
        ElementsCase{"not_accounts", "<Users>\n<UserX Name=\"a\"/>\n< User Name=\"b\"/>\n<User Name=\"c\"\n", {}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace lark_test
