// Public legal databases with a hosted MCP server, offered for one-click
// adding. Each id is the name the connector gets.
export interface ConnectorSuggestion {
  id: "courtlistener" | "canlii";
  url: string;
  tokenHeader: string;
  keyPage: string;
}

export const connectorSuggestions: ConnectorSuggestion[] = [
  {
    id: "courtlistener",
    url: "https://mcp.courtlistener.com/mcp/",
    tokenHeader: "X-CourtListener-Token",
    keyPage: "https://www.courtlistener.com/help/api/rest/",
  },
  {
    id: "canlii",
    url: "https://mcp.canlii.org/mcp",
    tokenHeader: "X-CanLII-Token",
    keyPage: "https://www.canlii.org/en/api/",
  },
];
