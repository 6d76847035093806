// The connection before any exchange: the factory, the URL's parts, request set-up and the interfaces.
#include <functional>
#include <optional>
#include <utility>

#include "net/HttpsConnection.h"
#include "runtime/ConnectionNotFoundException.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/NullPointerException.h"
#include "runtime/NumberFormatException.h"
#include "runtime/String.h"
#include "tests/net/HttpFixture.h"

namespace nettest {
namespace {

using javax::microedition::io::ContentConnection;
using javax::microedition::io::HttpsConnection;
using javax::microedition::io::InputConnection;
using javax::microedition::io::OutputConnection;
using javax::microedition::io::StreamConnection;
using testsupport::jstr;
using testsupport::narrow;

using SetUpTest = HttpTest;

const char* kNull = "<null>";

TEST_F(SetUpTest, UrlSplitsIntoItsParts) {
    struct Case {
        const char* url;
        const char* protocol;
        const char* host;
        int port;
        const char* file;
        const char* query;
        const char* ref;
    };
    const Case cases[] = {
        {"https://host/a/b.txt", "https", "host", 443, "b.txt", kNull, kNull},
        {"http://host/a/b.txt", "http", "host", 80, "b.txt", kNull, kNull},
        {"http://host:8080/a/b.txt?x=1&y=2#top", "http", "host", 8080, "b.txt", "x=1&y=2", "top"},
        {"http://host/index.html", "http", "host", 80, kNull, kNull, kNull},
        {"http://host/a/", "http", "host", 80, "", kNull, kNull},
        {"http://host/", "http", "host", 80, kNull, kNull, kNull},
        {"http://host", "http", "host", 80, kNull, kNull, kNull},
        {"http://host/a/b.txt;type=a?q", "http", "host", 80, "b.txt", "q", kNull},
        {"http://host/a?b/c", "http", "host", 80, kNull, "b/c", kNull},
        {"http://host/p?x#y?z", "http", "host", 80, kNull, "x", "y?z"},
        {"http://user:secret@host:81/x/y", "http", "host", 81, "y", kNull, kNull},
        // The host ends at a query or reference as well as at a path.
        {"http://host?x=1", "http", "host", 80, kNull, "x=1", kNull},
        {"http://host#part", "http", "host", 80, kNull, kNull, "part"},
        {"http://host:abc/x/y", "http", "host", 0, "y", kNull, kNull},
        {"http://[::1]:8080/a/b", "http", "[::1]", 8080, "b", kNull, kNull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        JavaPtr<HttpConnection> connection = openHttp(c.url);
        ASSERT_TRUE(connection);
        EXPECT_EQ(narrow(connection->getURL()), c.url);
        EXPECT_EQ(narrow(connection->getProtocol()), c.protocol);
        EXPECT_EQ(narrow(connection->getHost()), c.host);
        EXPECT_EQ(connection->getPort(), c.port);
        EXPECT_EQ(narrow(connection->getFile()), c.file);
        EXPECT_EQ(narrow(connection->getQuery()), c.query);
        EXPECT_EQ(narrow(connection->getRef()), c.ref);
    }
}

TEST_F(SetUpTest, PortBeyondThirtyTwoBitsOrTenDigitsIsRefused) {
    for (const char* url :
         {"http://host:99999999999/x", "http://host:00000000080/x", "http://host:18446744073709551696/x"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(HttpConnectionImpl::openConnection(jstr(url), Connector::READ_WRITE, false),
                     java::lang::NumberFormatException);
    }
}

TEST_F(SetUpTest, FactoryAcceptsOnlyHttpAndHttpsInExactCase) {
    for (const char* url : {"HTTP://host/", "ftp://host/", "sms://123", "", "http:/host"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(HttpConnectionImpl::openConnection(jstr(url), Connector::READ, false));
    }
    EXPECT_FALSE(HttpConnectionImpl::openConnection(nullptr, Connector::READ, false));
    EXPECT_THROW(Connector::open(jstr("HTTP://host/")), javax::microedition::io::ConnectionNotFoundException);
    HttpConnection_staticDestroy();
    EXPECT_THROW(Connector::open(jstr("http://host/")), javax::microedition::io::ConnectionNotFoundException);
    HttpConnection_staticInit();
    EXPECT_TRUE(openHttp("http://host/"));
}

TEST_F(SetUpTest, HttpsConnectionAnswersEveryInterfaceAsOneObject) {
    JavaPtr<javax::microedition::io::Connection> opened = Connector::open(jstr("https://host/a"));
    auto https = jcast<HttpsConnection>(opened);
    ASSERT_TRUE(https);
    EXPECT_EQ(https->getSecurityInfo(), nullptr);
    java::lang::Smart* self = opened.counted();
    EXPECT_EQ(jcast<HttpConnection>(opened).counted(), self);
    EXPECT_EQ(jcast<ContentConnection>(opened).counted(), self);
    EXPECT_EQ(jcast<StreamConnection>(opened).counted(), self);
    EXPECT_EQ(jcast<InputConnection>(opened).counted(), self);
    EXPECT_EQ(jcast<OutputConnection>(opened).counted(), self);
    EXPECT_EQ(jcast<HttpConnectionImpl>(opened).counted(), self);
    EXPECT_EQ(narrow(jstr(opened.counted()->getClassTypeName())), "javax.microedition.io.HttpConnectionImpl");
    EXPECT_EQ(https->getPort(), 443);
}

TEST_F(SetUpTest, MethodAndPropertiesBeforeTheExchange) {
    JavaPtr<HttpConnection> connection = openHttp("http://host/a");
    EXPECT_EQ(connection->getRequestMethod().get(), HttpConnection::GET.get());
    EXPECT_EQ(connection->getRequestProperty(jstr("a")), nullptr);
    connection->setRequestProperty(jstr("a"), jstr("1"));
    connection->setRequestProperty(jstr("a"), jstr("2"));
    EXPECT_EQ(narrow(connection->getRequestProperty(jstr("a"))), "2");
    EXPECT_EQ(connection->getRequestProperty(jstr("A")), nullptr);

    for (const char* method : {"POST", "HEAD", "GET"}) {
        connection->setRequestMethod(jstr(method));
        EXPECT_EQ(narrow(connection->getRequestMethod()), method);
    }
    for (const char* method : {"get", "PUT", ""}) {
        SCOPED_TRACE(method);
        EXPECT_THROW(connection->setRequestMethod(jstr(method)), java::io::IOException);
        EXPECT_EQ(narrow(connection->getRequestMethod()), "GET");
    }
}

TEST_F(SetUpTest, HeaderInjectionIsRefusedAndNothingIsStored) {
    JavaPtr<HttpConnection> connection = openHttp("http://host/a");
    struct Case {
        const char* key;
        const char* value;
    };
    const Case refused[] = {
        {"X-A", "1\r\nX-B: 2"}, {"X-A", "line\nend"}, {"X-A", "bell\a"}, {"X-A\r\n", "1"},
        {"X A", "1"},           {"X:A", "1"},         {"", "1"},         {"X-A", "\\u0141\\u010D"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.value);
        EXPECT_THROW(connection->setRequestProperty(jstr(c.key), jstr(c.value)),
                     java::lang::IllegalArgumentException);
        EXPECT_EQ(connection->getRequestProperty(jstr(c.key)), nullptr);
    }
    EXPECT_THROW(connection->setRequestProperty(nullptr, jstr("1")), java::lang::NullPointerException);
    EXPECT_THROW(connection->setRequestProperty(jstr("X-A"), nullptr), java::lang::NullPointerException);
    EXPECT_EQ(connection->getRequestProperty(jstr("X-A")), nullptr);
    // Ordinary text with a byte above 127 and an empty value are fine.
    connection->setRequestProperty(jstr("X-Name"), jstr("caf\\u00e9"));
    connection->setRequestProperty(jstr("X-Empty"), jstr(""));
    EXPECT_EQ(narrow(connection->getRequestProperty(jstr("X-Empty"))), "");
}

TEST_F(SetUpTest, ClosedConnectionRefusesSetUpAndResponses) {
    JavaPtr<HttpConnection> connection = openHttp("http://host/a");
    connection->close();
    connection->close();
    EXPECT_THROW(connection->setRequestMethod(jstr("POST")), java::io::IOException);
    EXPECT_THROW(connection->setRequestProperty(jstr("a"), jstr("1")), java::io::IOException);
    EXPECT_THROW(connection->getResponseCode(), java::io::IOException);
    EXPECT_THROW(connection->openInputStream(), java::io::IOException);
    EXPECT_THROW(connection->getLength(), java::io::IOException);
    // The output openers still answer; their bytes have nowhere to go.
    EXPECT_TRUE(connection->openOutputStream());
    EXPECT_TRUE(connection->openDataOutputStream());
    EXPECT_EQ(narrow(connection->getHost()), "host");
}

TEST_F(SetUpTest, ConnectionWithoutAUrlRefusesSetUpAndResponses) {
    auto connection = jnew<HttpConnectionImpl>();
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"setRequestProperty", [&] { connection->setRequestProperty(jstr("a"), jstr("1")); }},
        {"setRequestMethod", [&] { connection->setRequestMethod(HttpConnection::POST); }},
        {"getResponseCode", [&] { connection->getResponseCode(); }},
        {"getHeaderField", [&] { connection->getHeaderField(jstr("a")); }},
        {"getLength", [&] { connection->getLength(); }},
        {"openInputStream", [&] { connection->openInputStream(); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        EXPECT_THROW(operation(), java::io::IOException);
    }
    EXPECT_EQ(ioFailure([&] { connection->getResponseCode(); }), "the connection has no URL");
    EXPECT_FALSE(connection->getURL());
    EXPECT_FALSE(connection->getRequestProperty(jstr("a")));
    connection->close();
}

}  // namespace
}  // namespace nettest
