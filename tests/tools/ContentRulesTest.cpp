// The wording rules over small contents: each fault is reported at the item that has it, the fair
// forms that resemble a fault pass, the builder refuses content that breaks them, and the
// repository's own content keeps them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TemporaryDirectory.h"
#include "tests/tools/BuiltBundles.h"
#include "tools/resbuild/BundleBuilder.h"
#include "tools/resbuild/ContentReader.h"
#include "tools/resbuild/ContentRules.h"

namespace toolstest {
namespace {

using resbuild::ContentRules;
using resbuild::Question;
using resbuild::QuizContent;

// Sixteen categories of one plain, well-worded question each, all different.
QuizContent sixteenGoodCategories() {
    // Category n holds one question. For category 3 it is "Where is 4 on the number line?" with
    // the right answer "after 3", the wrong answers "before 3" and "near 3", and the origin
    // "c3.txt:1". Stems and answers differ across categories, so no cross-category rule fires on
    // the base content.
    QuizContent content;
    for (int c = 0; c < 16; ++c) {
        std::string n = std::to_string(c);
        Question q{"Where is " + std::to_string(c + 1) + " on the number line?",
                   "after " + n,
                   "before " + n,
                   "near " + n,
                   "Counting.",
                   "c" + n + ".txt:1"};
        // Each category has a single subsection, "Part", which holds that one question.
        content.categories.push_back({"Category " + n, {{"Part", {q}}}});
    }
    return content;
}

// The reference lets a case change category c's single question in place. It relies on subsection
// 0 holding at least one question.
Question& only(QuizContent& content, int category) {
    return content.categories[category].subsections[0].questions[0];
}

TEST(ContentRules, EachWordingFaultIsReportedAtItsItem) {
    // The base content must be clean, or every case below would see two faults instead of one.
    ASSERT_TRUE(ContentRules::checkWording(sixteenGoodCategories()).empty());
    struct Case {
        const char* label;
        std::function<void(QuizContent&)> damage;
        std::string origin;
        std::string message;
    };
    const Case cases[] = {
        {"a bracketed hint after the sentence",
         [](QuizContent& c) { only(c, 3).text = "Complete: \"I ___ home yesterday.\" (go)"; }, "c3.txt:1",
         "does not end with \"?\", \".\" or \"!\""},
        {"no mark at all", [](QuizContent& c) { only(c, 0).text = "Choose the plural of \"mouse\""; },
         "c0.txt:1", "does not end with"},
        {"a question whose only mark belongs to the quoted answer",
         [](QuizContent& c) { only(c, 13).text = "Which question word asks for this answer: \"By bus.\""; },
         "c13.txt:1", "no \"?\" of its own"},
        {"a wrong answer equal to the right one but for case",
         [](QuizContent& c) {
             // The right answer and the second wrong answer differ only by the capital T.
             only(c, 2).right = "their";
             only(c, 2).wrongSecond = "Their";
         },
         "c2.txt:1", "a wrong answer equals the right one up to case and spaces"},
        {"a wrong answer equal to the right one but for spaces",
         [](QuizContent& c) { only(c, 8).wrongFirst = " after  8"; }, "c8.txt:1",
         "a wrong answer equals the right one up to case and spaces"},
        {"two wrong answers equal but for case", [](QuizContent& c) { only(c, 5).wrongSecond = "BEFORE 5"; },
         "c5.txt:1", "the two wrong answers are equal up to case and spaces"},
        {"a gapped stem asked again in a later category with another answer",
         [](QuizContent& c) {
             // The chained assignment gives both categories the stem. Category 15 is then changed
             // to differ only in case and spacing, so the two stems match only after folding. The
             // fault is placed at the later category and names the earlier one.
             only(c, 2).text = only(c, 15).text = "Complete: \"___ raining again.\"";
             only(c, 15).text = "complete:  \"___ raining again.\"";
         },
         "c15.txt:1", "the question is also asked in \"Category 2\""},
        {"a plain stem with the same right answer in two categories",
         [](QuizContent& c) {
             // A plain stem may recur across categories, as the fair-forms test shows. Here
             // category 9's right answer "AFTER 4" equals category 4's "after 4" up to case, and
             // that makes it a fault.
             only(c, 4).text = only(c, 9).text = "Which sentence is correct?";
             only(c, 9).right = "AFTER 4";
         },
         "c9.txt:1", "the question is also asked in \"Category 4\""},
        {"the same three answers in two categories",
         [](QuizContent& c) {
             // Categories 7 and 14 offer its, it's and its' in a different order and case. Only
             // the set is compared, so 14 is faulted against 7.
             only(c, 7) = {
                 "Complete: \"The dog wagged ___ tail.\"", "its", "it's", "its'", "Possession.", "c7.txt:1"};
             only(c, 14) = {"What is the short form of \"it is\"?",
                            "it's",
                            "its'",
                            "Its",
                            "Missing letters.",
                            "c14.txt:1"};
         },
         "c14.txt:1", "the same three answers are offered in \"Category 7\""},
        {"a right answer the stem shows word for word",
         [](QuizContent& c) {
             // The right answer appears inside the stem's own words, so reading the stem gives the
             // answer away.
             only(c, 13) = {"\"The dog bit the postman.\" Which question asks what bit the postman?",
                            "What bit the postman?",
                            "What bites the postman?",
                            "What did the postman bite?",
                            "Subject questions.",
                            "c13.txt:1"};
         },
         "c13.txt:1", "the right answer stands in the question word for word"},
        {"a possessive that disagrees with the plural subject",
         [](QuizContent& c) {
             // The subject "They" is plural, while "her" refers back to it as singular.
             only(c, 7) = {
                 "Complete: \"They are proud ___ her son.\"", "of", "for", "with", "Adjectives.", "c7.txt:1"};
         },
         "c7.txt:1", "a pronoun disagrees with the one it refers back to: \"her\" after \"they\""},
        {"a reflexive unlike the subject",
         [](QuizContent& c) {
             // A masculine reflexive follows the feminine subject "She".
             only(c, 2) = {"Complete: \"She taught ___ to swim.\"",
                           "himself",
                           "hisself",
                           "heself",
                           "Reflexives.",
                           "c2.txt:1"};
         },
         "c2.txt:1", "\"himself\" after \"she\""},
        {"an -ing form called no full verb",
         [](QuizContent& c) { only(c, 4).explanation = "Agreement: \"playing\" alone is no full verb."; },
         "c4.txt:1", "calls a form \"no full verb\""},
        {"\"will\" kept out of every if-clause",
         [](QuizContent& c) {
             // The explanation claims "will" never goes in an if-clause, with no limit to this
             // sentence.
             only(c, 10).explanation = "The present simple; \"will\" does not go in the if-clause.";
         },
         "c10.txt:1", "keeps \"will\" or \"would\" out of every if-clause"},
    };
    // Each case must produce exactly one fault. That fault must begin with the damaged item's
    // origin and contain the case's message.
    for (const Case& c : cases) {
        QuizContent content = sixteenGoodCategories();
        c.damage(content);
        std::vector<std::string> faults = ContentRules::checkWording(content);
        // ASSERT ends the test on a wrong count, so faults.front() below is never read from an
        // empty vector.
        ASSERT_EQ(faults.size(), 1u) << c.label << ": " << (faults.empty() ? "" : faults.front());
        EXPECT_EQ(faults.front().rfind(c.origin + ": ", 0), 0u) << c.label << ": " << faults.front();
        EXPECT_NE(faults.front().find(c.message), std::string::npos) << c.label << ": " << faults.front();
    }
}

TEST(ContentRules, FairFormsThatResembleAFaultPass) {
    QuizContent content = sixteenGoodCategories();
    // Each added question is appended to subsection 0 of its category, next to the base question.
    auto add = [&](int category, Question q) {
        content.categories[category].subsections[0].questions.push_back(q);
    };
    // Answers told apart only by capitals, where capitals are what the item asks about.
    add(14, {"Which sentence is punctuated correctly?", "We met in May.", "We met in may.", "we met in May.",
             "Months take a capital letter.", "f.txt:1"});
    // A quoted exclamation, a closing quotation after the full stop, and a question that carries its own
    // mark before the quotation.
    add(1, {"Complete: \"What ___ lovely day!\"", "a", "an", "the", "Exclamations.", "f.txt:2"});
    // The closing quotation follows the full stop, so the stem's last character is '"', and the
    // mark inside the quotation must still count.
    add(1, {"Complete: \"She ___ tea every day.\"", "drinks", "drink", "drinking", "Agreement.", "f.txt:3"});
    add(14,
        {"Which word needs a capital letter? \"We met in may.\"", "may", "met", "we", "Months.", "f.txt:4"});
    // A plain instruction recurs across categories with other answers; a gapped stem and a set of answers
    // may recur within one category.
    add(4,
        {"Which sentence is correct?", "She walks.", "She walk.", "She walking.", "Agreement.", "f.txt:5"});
    // This repeats category 4's plain instruction with other answers in another category, which is
    // allowed, unlike the case at 324.
    add(9, {"Which sentence is correct?", "She can swim.", "She cans swim.", "She can to swim.", "Modals.",
            "f.txt:6"});
    // The same gapped stem appears twice within category 15 with different answers; the rule at
    // 318 applies only across categories.
    add(15, {"Complete: \"I ___ the bus.\"", "missed", "lost", "passed", "Verbs.", "f.txt:7"});
    add(15, {"Complete: \"I ___ the bus.\"", "caught", "catched", "catch", "Verbs.", "f.txt:8"});
    // The answer sets of this item and the next are equal up to case, but both sit in category 15,
    // so the rule at 330 does not apply.
    add(15, {"Complete: \"Look at ___ tail.\"", "its", "it's", "its'", "Possession.", "f.txt:9"});
    add(15, {"Complete: \"___ late.\"", "It's", "Its", "Its'", "Short forms.", "f.txt:10"});
    // A one-word answer the stem names as the word to work on; a stem that shows a wrong answer as well;
    // the subject question asked without the words of its answer.
    add(0, {"What is the plural of \"sheep\"?", "sheep", "sheeps", "sheepen", "Unchanged.", "f.txt:11"});
    // The right answer "The old dog" stands in the stem's quotation word for word, but the stem
    // names it as the text to work on.
    add(14, {"Which words are the subject of \"The old dog barked.\"?", "The old dog", "old dog barked",
             "dog barked", "Subjects.", "f.txt:12"});
    add(13,
        {"\"The dog bit the postman.\" Which question has the answer \"the dog\"?", "What bit the postman?",
         "What bites the postman?", "What did the postman bite?", "Subject questions.", "f.txt:13"});
    // Pronouns that agree, an object "her" after a plural subject, and a singular pronoun between.
    add(7, {"Complete: \"They are proud ___ their son.\"", "of", "for", "with", "Adjectives.", "f.txt:14"});
    add(2, {"Complete: \"They asked ___ whether she could drive.\"", "her", "she", "herself", "Objects.",
            "f.txt:15"});
    add(12, {"Complete: \"He showed ___ his medal.\"", "us", "we", "ourselves", "Objects.", "f.txt:16"});
    // A full verb named as what a modal takes, and "will" or "would" kept out of the sentence's own
    // if-clause, which a polite "If you will wait ..." does not contradict.
    add(9, {"Complete: \"She can ___.\"", "swim", "swims", "to swim",
            "A modal takes a full verb, with no \"to\".", "f.txt:17"});
    add(10, {"Complete: \"If it ___, we will stay in.\"", "rains", "will rain", "rained",
             "Here the if-clause takes no \"will\": \"rains\", not \"will rain\".", "f.txt:18"});
    add(10, {"Complete: \"If I ___ you, I would go.\"", "were", "would be", "am",
             "An unreal \"if\" takes \"were\", and \"would\" never goes in this if-clause.", "f.txt:19"});
    std::vector<std::string> faults = ContentRules::checkWording(content);
    // googletest streams the failure message only when the expectation fails, so faults.front() is
    // never called on an empty vector.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// One category read from a source, so that the questions know which template made them, in place of
// category 3 of sixteen good ones.
QuizContent withCategoryThree(const std::string& source) {
    // The reader is given the name "c3.txt", so each question read from the source gets the origin
    // "c3.txt:<line>".
    QuizContent content = sixteenGoodCategories();
    content.categories[3] = resbuild::ContentReader::readCategory(source, "c3.txt");
    return content;
}

// Table t has two rows whose four columns fill the template's {1} to {4}.
const char* const kPlacementTable =
    "category C\n"
    "table t\nsheep|sheep|sheeps|sheepes\nmouse|mice|mouses|mices\nend\n";
const char* const kPlacementTemplate =
    "template t\nQ What is the plural of \"{1}\"?\nA {2}\nW {3}\nW {4}\nE Plurals.\nend\n";
const char* const kHandWritten =
    "question\nQ Which word is a collective noun?\nA flock\nW bird\nW feather\nE Groups.\nend\n";

TEST(ContentRules, AHandWrittenQuestionBelowTheTemplatesOfTheLastSubsectionIsRefused) {
    std::string source =
        std::string(kPlacementTable) + "subsection Plurals\n" + kPlacementTemplate + kHandWritten;
    std::vector<std::string> faults = ContentRules::checkWording(withCategoryThree(source));
    ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "" : faults.front());
    EXPECT_EQ(faults.front().rfind("c3.txt:14: a hand-written question below the templates", 0), 0u)
        << faults.front();
    EXPECT_NE(faults.front().find("\"Plurals\""), std::string::npos) << faults.front();

    // Fair forms: the item above the template, below a template of a subsection that another follows,
    // or in a last subsection of its own that no template shares.
    const std::string fair[] = {
        std::string(kPlacementTable) + "subsection Plurals\n" + kHandWritten + kPlacementTemplate,
        std::string(kPlacementTable) + "subsection Plurals\n" + kPlacementTemplate + kHandWritten +
            "subsection More plurals\n" + kPlacementTemplate,
        std::string(kPlacementTable) + "subsection Plurals\n" + kPlacementTemplate +
            "subsection Kinds of nouns\n" + kHandWritten + kHandWritten,
    };
    // Every fair arrangement must read back with no fault; any fault is reported together with the
    // source that caused it.
    for (const std::string& form : fair) {
        for (const std::string& fault : ContentRules::checkWording(withCategoryThree(form)))
            ADD_FAILURE() << fault << "\n" << form;
    }
}

// A category of two subsections: a template over the rows, then hand-written items.
std::string repeatSource(const std::string& rows, const std::string& items) {
    return "category C\ntable t\n" + rows +
           "end\nsubsection Since and for\ntemplate t\nQ Complete: \"I have lived here ___ {1}.\"\nA {2}\nW "
           "{3}\nW {4}\nE Periods.\nend\nsubsection More\n" +
           items;
}

std::string item(const std::string& stem, const std::string& right, const std::string& first,
                 const std::string& second) {
    // Each item takes seven lines: question, Q, A, the two W lines, E and end. The third item
    // after a one-row table therefore starts at 14 + 14 = 28.
    return "question\nQ Complete: \"" + stem + "\"\nA " + right + "\nW " + first + "\nW " + second +
           "\nE Because.\nend\n";
}

TEST(ContentRules, ACategoryAsksOneAnswerAgainstTheSameWrongOnesAtMostTwice) {
    struct Case {
        const char* what;
        std::string source;
        // The lines of the faults, in order.
        std::vector<std::string> faultsAt;
    };
    const Case cases[] = {
        {"twice from the template, a third time by hand in another subsection, the wrong ones swapped",
         repeatSource("ten years|for|since|from\nmonths|for|from|since\n",
                      item("We waited ___ an hour.", "for", "since", "from")),
         {"c3.txt:15"}},
        {"by hand only, as a bundle reads back",
         repeatSource("ten years|for|since|ago\n",
                      item("We waited ___ an hour.", "for", "since", "from") +
                          item("She slept ___ a day.", "for", "from", "since") +
                          item("It rained ___ a week.", "FOR", "since ", "from")),
         {"c3.txt:28"}},
        {"three and four times by one template",
         repeatSource(
             "ten years|for|since|from\nmonths|for|from|since\nages|for|since|from\nyears|for|from|since\n",
             ""),
         {"c3.txt:9", "c3.txt:9"}},
        {"twice each, and another wrong answer the third time",
         repeatSource("ten years|for|since|from\nmonths|for|from|since\n",
                      item("We waited ___ an hour.", "for", "since", "ago") +
                          item("She has lived here ___ May.", "since", "for", "from") +
                          item("He has been here ___ June.", "since", "from", "for")),
         {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> faults = ContentRules::checkWording(withCategoryThree(c.source));
        ASSERT_EQ(faults.size(), c.faultsAt.size())
            << c.what << (faults.empty() ? "" : ": " + faults.front());
        for (size_t i = 0; i < faults.size(); ++i) {
            EXPECT_EQ(faults[i].rfind(c.faultsAt[i] + ": the category asks ", 0), 0u)
                << c.what << ": " << faults[i];
        }
    }
    std::vector<std::string> faults = ContentRules::checkWording(withCategoryThree(cases[0].source));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults.front().find(
                  "asks \"for\" against \"since\" and \"from\" a third time (also at c3.txt:7 and c3.txt:7)"),
              std::string::npos)
        << faults.front();
}

TEST(ContentRules, AClosedSetAskedWholeMayRecur) {
    // "at" against in/on and "the" against a/an four times each, in templates and by hand, in any order
    // and case.
    std::string closed = repeatSource(
        "noon|at|in|on\nsix|at|on|in\nMonday|on|at|in\n",
        item("Meet me ___ dawn.", "At", "on", "in") + item("See you ___ ten.", "at", "in ", "ON") +
            item("Pass ___ salt.", "the", "a", "an") + item("Shut ___ door.", "the", "an", "a") +
            item("Feed ___ cat.", "The", "a", "an") + item("Walk ___ dog.", "the", "a", "an"));
    for (const std::string& fault : ContentRules::checkWording(withCategoryThree(closed)))
        ADD_FAILURE() << fault;

    // Part of a set against an outsider is an ordinary choice: a third time is a fault.
    const std::string partial[] = {
        repeatSource("noon|at|since|on\nsix|at|on|since\n", item("Meet me ___ ten.", "at", "since", "on")),
        repeatSource("one|the|a|some\ntwo|the|some|a\n", item("Pass ___ salt.", "the", "a", "some")),
    };
    for (const std::string& source : partial) {
        std::vector<std::string> faults = ContentRules::checkWording(withCategoryThree(source));
        ASSERT_EQ(faults.size(), 1u) << source;
        EXPECT_EQ(faults.front().rfind("c3.txt:15: the category asks ", 0), 0u) << faults.front();
    }
}

TEST(ContentRules, ASubsectionOrCategoryBelowItsFloorIsRefused) {
    // Each of the sixteen categories gets two subsections, holding first and second questions. The
    // questions are all the same, and checkSizes counts them only.
    auto content = [](size_t first, size_t second) {
        QuizContent made;
        for (int c = 0; c < 16; ++c) {
            resbuild::Category category{"Category " + std::to_string(c), {}};
            for (size_t s = 0; s < 2; ++s) {
                resbuild::Subsection part{"Part " + std::to_string(s), {}};
                for (size_t i = 0; i < (s == 0 ? first : second); ++i)
                    part.questions.push_back({"Q?", "a", "b", "c", "E.", "x.txt:1"});
                category.subsections.push_back(part);
            }
            made.categories.push_back(category);
        }
        return made;
    };
    resbuild::SizeFloors floors;
    floors.subsectionQuestions = 8;
    floors.categoryQuestions.assign(16, 17);
    // With 8 and 9 questions, every subsection meets 8 and every category's 17 meets its floor of
    // 17.
    EXPECT_TRUE(ContentRules::checkSizes(content(8, 9), floors).empty());
    // With 7 and 10, every category's first subsection is one short while the total of 17 still
    // passes, so there are sixteen faults, one per category.
    std::vector<std::string> faults = ContentRules::checkSizes(content(7, 10), floors);
    ASSERT_EQ(faults.size(), 16u);
    EXPECT_EQ(faults.front(),
              "content: subsection \"Part 0\" of \"Category 0\" has 7 questions, fewer than 8");
    // With 8 and 8, every subsection passes but every category totals 16, one below 17, so there
    // are sixteen category faults; the last names Category 15.
    faults = ContentRules::checkSizes(content(8, 8), floors);
    ASSERT_EQ(faults.size(), 16u);
    EXPECT_EQ(faults.back(), "content: category \"Category 15\" has 16 questions, fewer than its 17");
}

TEST(ContentRules, ASubsectionTitleNamesAFormItsRightAnswerUses) {
    struct Case {
        const char* title;
        Question q;
        bool fault;
    };
    // Each item carries the origin c3.txt:1, which every expected fault below must begin with.
    auto item = [](const char* text, const char* right, const char* first, const char* second) {
        return Question{text, right, first, second, "Because.", "c3.txt:1"};
    };
    const Case cases[] = {
        // A comparative, a linking adverb, a pronoun and a causative under titles that name other forms.
        {"Superlatives", item("Complete: \"She is ___ than her brother.\"", "older", "more old", "oldest"),
         true},
        {"Relative pronouns", item("Complete: \"Between you and ___, he is wrong.\"", "me", "I", "myself"),
         true},
        {"Question tags", item("Complete: \"___, she plays the piano.\"", "Moreover", "However", "Therefore"),
         true},
        {"Active to passive", item("Complete: \"I ___ my hair cut.\"", "had", "was", "did"), true},
        {"Contractions", item("What is the long form of \"it's\"?", "it is", "its", "it was"), true},
        {"Possessive pronouns", item("Complete: \"___ coat is this?\"", "Who", "Whom", "Which"), true},
        // The forms the titles name, irregular ones included, and titles that name no form a rule can tell.
        {"Superlatives", item("Complete: \"It is the ___ film.\"", "worst", "baddest", "worse"), false},
        {"Superlatives",
         item("What is the superlative of \"careful\"?", "most careful", "carefullest", "more careful"),
         false},
        {"Comparatives", item("Complete: \"This is ___ than that.\"", "better", "gooder", "best"), false},
        {"Subject and object pronouns", item("Complete: \"Anna and ___ came.\"", "I", "me", "myself"), false},
        {"Subject and object pronouns", item("Complete: \"Help ___, please.\"", "us", "we", "ourselves"),
         false},
        {"Object and reflexive pronouns", item("Complete: \"She hurt ___.\"", "herself", "her", "sheself"),
         false},
        {"Subject and object questions",
         item("Which question asks who called?", "Who called Anna?", "Who did call Anna?", "Who calls Anna?"),
         false},
        {"Possessives", item("Complete: \"The red bike is ___.\"", "mine", "my", "mine's"), false},
        {"Apostrophes of possession",
         item("Which is correct?", "the dogs' bowls", "the dogs bowls", "the dogses bowls"), false},
        {"Passive forms",
         item("Complete: \"The bridge ___ next year.\"", "will be built", "will build", "will built"), false},
        {"Question tags", item("Choose the tag: \"I am right, ___?\"", "aren't I", "isn't I", "don't I"),
         false},
        {"Question words", item("Which question word asks for a price?", "How much", "How many", "How long"),
         false},
        {"Tricky subjects", item("Complete: \"The police ___ here.\"", "are", "is", "was"), false},
    };
    for (const Case& c : cases) {
        QuizContent content = sixteenGoodCategories();
        // Category 3's only subsection is replaced by the case's title and question, so the title
        // check sees exactly this pair.
        content.categories[3].subsections[0] = {c.title, {c.q}};
        std::vector<std::string> faults = ContentRules::checkWording(content);
        if (c.fault) {
            ASSERT_EQ(faults.size(), 1u) << c.title << ": " << c.q.right;
            EXPECT_EQ(faults.front().rfind(
                          "c3.txt:1: the subsection \"" + std::string(c.title) + "\" names a form", 0),
                      0u)
                << faults.front();
        } else {
            for (const std::string& fault : faults) ADD_FAILURE() << c.title << ": " << fault;
        }
    }
}

// The builder stops at a wording fault before it writes anything, naming the source line.
TEST(ContentRules, TheBuilderRefusesAStemWithoutItsMark) {
    testsupport::TemporaryDirectory dir;
    std::filesystem::create_directories(dir.path() / "questions");
    for (int c = 0; c < 16; ++c) {
        std::ofstream out(dir.path() / "questions" /
                          ("c" + std::to_string(c / 10) + std::to_string(c % 10) + ".txt"));
        std::string stem =
            c == 6 ? "Complete: \"I ___ home.\" (go)" : "Which is number " + std::to_string(c) + "?";
        out << "category Category " << c << "\nsubsection Part\nquestion\nQ " << stem << "\nA right " << c
            << "\nW wrong " << c << "\nW other " << c << "\nE Because.\nend\n";
    }
    resbuild::BundleOptions options;
    options.contentDir = dir.path();
    // build must throw ContentError. If it returns, the builder accepted the stem and the test
    // fails.
    try {
        resbuild::BundleBuilder::build(options);
        ADD_FAILURE() << "the builder accepted a stem that ends with a hint";
    } catch (const resbuild::ContentError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("c06.txt:3: the question does not end with", 0), 0u)
            << error.what();
    }
}

// The builder stops at content smaller than the repository's floors, though every question is sound:
// each category below its count, and the one subsection of seven questions.
TEST(ContentRules, TheBuilderRefusesContentBelowItsFloors) {
    testsupport::TemporaryDirectory dir;
    std::filesystem::create_directories(dir.path() / "questions");
    for (int c = 0; c < 16; ++c) {
        std::ofstream out(dir.path() / "questions" /
                          ("c" + std::to_string(c / 10) + std::to_string(c % 10) + ".txt"));
        out << "category Category " << c << "\nsubsection Part\n";
        // Category 9 gets seven questions and every other category gets eight. Each question's
        // text holds "c-i", so no two are equal.
        for (int i = 0; i < (c == 9 ? 7 : 8); ++i) {
            std::string n = std::to_string(c) + "-" + std::to_string(i);
            out << "question\nQ Which is number " << n << "?\nA right " << n << "\nW wrong " << n
                << "\nW other " << n << "\nE Because.\nend\n";
        }
    }
    resbuild::BundleOptions options;
    options.contentDir = dir.path();
    resbuild::SizeFloors floors;
    // The per-category floors are cleared, so only the subsection floor applies here. This
    // expectation shows that floor is 8 by default.
    floors.categoryQuestions.clear();
    EXPECT_EQ(
        ContentRules::checkSizes(resbuild::ContentReader::readDirectory(dir.path() / "questions"), floors),
        std::vector<std::string>{
            "content: subsection \"Part\" of \"Category 9\" has 7 questions, fewer than 8"});
    try {
        resbuild::BundleBuilder::build(options);
        ADD_FAILURE() << "the builder accepted content below its floors";
    } catch (const resbuild::ContentError& error) {
        // The builder applies the repository floors. Each of the sixteen categories falls below
        // 114, and category 9's subsection falls below 8, which makes 17 faults. The first is
        // shown along with the count of the other 16.
        EXPECT_EQ(
            std::string(error.what()),
            "content: category \"Category 0\" has 8 questions, fewer than its 114 (and 16 more faults)");
    }
}

TEST(ContentRules, AnAnswerHoldingAnInventedFormIsRefused) {
    // Each form is matched as whole words in the answers, in order, regardless of case and
    // spacing.
    const std::vector<std::string> forms = {"quickely", "most beautifullest", "i'ts"};
    ASSERT_TRUE(ContentRules::checkInventedForms(sixteenGoodCategories(), forms).empty());
    struct Case {
        const char* label;
        std::function<void(Question&)> damage;
        // The form named, or empty where the answers are fair.
        std::string form;
    };
    const Case cases[] = {
        {"a whole wrong answer", [](Question& q) { q.wrongFirst = "quickely"; }, "quickely"},
        {"a word of the second wrong answer, in capitals",
         [](Question& q) { q.wrongSecond = "She ran home QUICKELY."; }, "quickely"},
        {"words in a row, spaced and cased anyhow",
         [](Question& q) { q.wrongFirst = "the Most  beautifullest garden"; }, "most beautifullest"},
        {"a form with an apostrophe as the right answer", [](Question& q) { q.right = "I'ts"; }, "i'ts"},
        // Fair: the real mistake alone, a word that only contains a form, the words apart or reversed,
        // and a form quoted in the stem or the explanation, which may name it to teach it.
        {"the real mistake", [](Question& q) { q.wrongFirst = "beautifullest"; }, ""},
        {"a longer word", [](Question& q) { q.wrongFirst = "quickelyish"; }, ""},
        {"the words apart", [](Question& q) { q.wrongFirst = "most very beautifullest"; }, ""},
        {"the words reversed", [](Question& q) { q.wrongSecond = "beautifullest most"; }, ""},
        {"the stem and the explanation",
         [](Question& q) {
             q.text = "Is \"quickely\" a word?";
             q.explanation = "No: \"quickely\" is not a word.";
         },
         ""},
    };
    for (const Case& c : cases) {
        QuizContent content = sixteenGoodCategories();
        // Every case damages category 11's question, so every fault must begin "c11.txt:1".
        c.damage(only(content, 11));
        std::vector<std::string> faults = ContentRules::checkInventedForms(content, forms);
        if (c.form.empty()) {
            for (const std::string& fault : faults) ADD_FAILURE() << c.label << ": " << fault;
            continue;
        }
        // A rightly refused case must yield one fault. It must begin at the answer's origin and
        // name the listed form in the list's own spelling.
        ASSERT_EQ(faults.size(), 1u) << c.label << (faults.empty() ? "" : ": " + faults.front());
        EXPECT_EQ(faults.front().rfind("c11.txt:1: the answer ", 0), 0u) << c.label << ": " << faults.front();
        EXPECT_NE(faults.front().find("holds \"" + c.form + "\", a form no learner writes"),
                  std::string::npos)
            << c.label << ": " << faults.front();
    }
    // A form of the list without a word would match nothing, so the list itself is at fault.
    EXPECT_EQ(ContentRules::checkInventedForms(sixteenGoodCategories(), {"quickely", " -- "}),
              std::vector<std::string>{"content: the invented form \" -- \" holds no word"});
}

// The repository's list names each kind of form made up only to differ, and no kind of slip the bank
// offers elsewhere as a learner's real mistake.
TEST(ContentRules, TheRepositoryListRefusesMadeUpFormsAndNoRealSlip) {
    // The repository's real list is read from beside the question sources.
    const std::vector<std::string> forms = resbuild::ContentReader::readInventedForms(
        contentDir() / "questions" / resbuild::kInventedFormsFileName);
    struct Case {
        const char* label;
        const char* answer;
        // The form named, or empty for a real mistake.
        std::string form;
    };
    const Case cases[] = {
        {"an -ly adverb with an \"e\" its adjective lacks", "quickely", "quickely"},
        {"a double superlative of a long adjective", "the most beautifullest garden", "most beautifullest"},
        {"an article no sound asks for", "an banana", "an banana"},
        {"a plural ending on \"news\"", "The newses are good today.", "newses"},
        {"an apostrophe on \"his\"", "It is his'.", "his'"},
        // Real mistakes the bank offers: the same slips elsewhere must pass too.
        {"-ley for -ly, as in \"slowley\"", "terribley", ""},
        {"\"news\" counted", "A news is good today.", ""},
        {"\"news\" with \"many\"", "many good news", ""},
        {"an apostrophe on \"her\" and on \"hers\"", "her's or hers'", ""},
        {"\"he's\" without its apostrophe", "hes", ""},
        {"\"his\" itself", "It is his.", ""},
    };
    // Each answer is placed as category 11's first wrong answer. Real mistakes must yield no
    // fault, and invented forms exactly one.
    for (const Case& c : cases) {
        QuizContent content = sixteenGoodCategories();
        only(content, 11).wrongFirst = c.answer;
        std::vector<std::string> faults = ContentRules::checkInventedForms(content, forms);
        if (c.form.empty()) {
            for (const std::string& fault : faults) ADD_FAILURE() << c.label << ": " << fault;
            continue;
        }
        if (faults.size() != 1u) {
            ADD_FAILURE() << c.label << ": " << faults.size() << " faults, not one";
            continue;
        }
        EXPECT_NE(faults.front().find("holds \"" + c.form + "\", a form no learner writes"),
                  std::string::npos)
            << c.label << ": " << faults.front();
    }
}

// The builder reads the list beside the question sources and stops at an answer that holds one of its
// forms, naming the source line; the list's comments, blank lines and spaces are no forms.
TEST(ContentRules, TheBuilderRefusesAnAnswerTheInventedFormsListNames) {
    // The sixteen sources have the same layout as the builder test above. Only category 6 has a
    // wrong answer, "slowely", that the list will name.
    testsupport::TemporaryDirectory dir;
    std::filesystem::path questions = dir.path() / "questions";
    std::filesystem::create_directories(questions);
    for (int c = 0; c < 16; ++c) {
        std::ofstream out(questions / ("c" + std::to_string(c / 10) + std::to_string(c % 10) + ".txt"));
        std::string wrong = c == 6 ? "slowely" : "wrong " + std::to_string(c);
        out << "category Category " << c << "\nsubsection Part\nquestion\nQ Which is number " << c
            << "?\nA right " << c << "\nW " << wrong << "\nW other " << c << "\nE Because.\nend\n";
    }
    // A list file that does not exist yet reads as empty.
    EXPECT_TRUE(
        resbuild::ContentReader::readInventedForms(questions / resbuild::kInventedFormsFileName).empty());
    {
        std::ofstream list(questions / resbuild::kInventedFormsFileName);
        // The list has a comment, a blank line, "Slowely" padded with spaces and ending in CR LF,
        // and a comment whose text would match "wrong 3". Only "Slowely" may remain, trimmed.
        list << "# forms no learner writes\n\n  Slowely  \r\n# wrong 3\n";
    }
    EXPECT_EQ(resbuild::ContentReader::readInventedForms(questions / resbuild::kInventedFormsFileName),
              std::vector<std::string>{"Slowely"});
    resbuild::BundleOptions options;
    options.contentDir = dir.path();
    try {
        resbuild::BundleBuilder::build(options);
        ADD_FAILURE() << "the builder accepted an answer the list names";
    } catch (const resbuild::ContentError& error) {
        // The fault quotes the answer as written and the form as listed, which shows the match
        // ignores case.
        EXPECT_EQ(std::string(error.what()).rfind("c06.txt:3: the answer \"slowely\" holds \"Slowely\"", 0),
                  0u)
            << error.what();
    }

    // A form the list cannot hold in ISO-8859-1 is refused at its line.
    {
        std::ofstream list(questions / resbuild::kInventedFormsFileName);
        list << "slowely\nquick\xE2\x80\x99ly\n";
    }
    try {
        resbuild::ContentReader::readInventedForms(questions / resbuild::kInventedFormsFileName);
        ADD_FAILURE() << "the reader accepted a character outside ISO-8859-1";
    } catch (const resbuild::ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("invented-forms.list:2: a character outside ISO-8859-1"),
                  std::string::npos)
            << error.what();
    }
}

TEST(ContentRules, TheRepositoryContentKeepsTheWordingRules) {
    // The repository content must pass the wording rules, the default size floors and its own
    // invented-forms list.
    QuizContent content = resbuild::ContentReader::readDirectory(contentDir() / "questions");
    for (const std::string& fault : ContentRules::checkWording(content)) ADD_FAILURE() << fault;
    for (const std::string& fault : ContentRules::checkSizes(content)) ADD_FAILURE() << fault;
    std::vector<std::string> invented = resbuild::ContentReader::readInventedForms(
        contentDir() / "questions" / resbuild::kInventedFormsFileName);
    EXPECT_FALSE(invented.empty()) << "the list of invented forms is missing";
    for (const std::string& fault : ContentRules::checkInventedForms(content, invented))
        ADD_FAILURE() << fault;
    // The repository content must hold at least 1000 questions in all.
    EXPECT_GE(content.questionCount(), 1000u);
}

}  // namespace
}  // namespace toolstest
