// Fetching the document of one site with the reader's HTTP settings, as the feed update and
// the command-line companion do.
#pragma once

#include <string>

#include "base/Streams.h"
#include "http/HTTP.h"

namespace qp::feed {

// Gives client the reader's settings for fetching feeds: reads wait without a time limit,
// redirects are followed (at most 15; feeds move, often from http:// to https://), and
// OnAuthorization is AnswerWithURLCredentials. Every other property keeps its default, which is
// the reader's value (port 80, cookies kept for the client's life, HTTP/1.1, the reader's
// Accept and User-Agent). Callers that log moves set OnRedirect.
void PrepareFeedClient(http::THTTP& client);

// The OnAuthorization handler of the feed client: answers a challenge once with the user name
// and password written in the URL being fetched ("http://user:password@host/feed.xml"), and
// declines (Handled false) when the URL carries no user name or its credentials were already
// sent and refused.
void AnswerWithURLCredentials(http::THTTP& Sender, std::string& VUserName, std::string& VPassword,
                              bool& Handled);

// Fetches the document at url into stream, which is emptied first, and disconnects the client,
// as the feed update does for each site. Credentials and the authentication of an earlier site
// are dropped first, so a server sees only those written in its own URL. Throws what Get throws,
// and EProtocolReplyError with the status code and text when the answer is still 401 (the login
// was refused or missing) or 407 (the proxy's); the client is then not disconnected.
void FetchFeedDocument(http::THTTP& client, const std::string& url, TStream& stream);

}  // namespace qp::feed
