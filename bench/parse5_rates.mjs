// The reference reader for the ratio script (scripts/perf-ratios.sh): reads a Kwadrat rate page
// the way ravo-rates does, on node with parse5 and css-select. One GET over plain HTTP, the body
// decoded as UTF-8 and parsed by parse5 into a domhandler tree; the rows that the Kwadrat selector
// picks are walked from the second on, and the first whose bold text in cell 1 ends in the
// currency code gives the bold texts of cells 2 and 3.
//
// Usage: node parse5_rates.mjs URL CURRENCY
// Prints "buy X" and "sell Y", as ravo-rates does for one office; exit status 1 when the
// currency is not found or the fetch fails.
import http from "node:http";

import { selectAll } from "css-select";
import { textContent } from "domutils";
import { parse } from "parse5";
import { adapter } from "parse5-htmlparser2-tree-adapter";

const [url, currency] = process.argv.slice(2);
if (!url || !currency) {
  process.stderr.write("usage: node parse5_rates.mjs URL CURRENCY\n");
  process.exit(2);
}

// The text of the bold elements inside a cell, trimmed; empty for a missing cell.
function boldText(cell) {
  if (!cell) return "";
  return selectAll("b", cell).map(textContent).join("").trim();
}

function walk(page, target) {
  const document = parse(page, { treeAdapter: adapter });
  const rows = selectAll("table#AutoNumber2 tbody tr", document);
  for (let i = 1; i < rows.length; ++i) {
    const cells = selectAll("td", rows[i]).slice(0, 4);
    const words = boldText(cells[1]).split(/\s+/).filter((w) => w.length > 0);
    if (words.length === 0 || words[words.length - 1].toUpperCase() !== target) continue;
    return { buy: boldText(cells[2]), sell: boldText(cells[3]) };
  }
  return null;
}

http
  .get(url, { agent: false }, (res) => {
    const chunks = [];
    res.on("data", (chunk) => chunks.push(chunk));
    res.on("end", () => {
      const rates = walk(Buffer.concat(chunks).toString("utf8"), currency.trim().toUpperCase());
      if (!rates || !rates.buy || !rates.sell) {
        process.stderr.write(`currency ${currency} not found\n`);
        process.exitCode = 1;
        return;
      }
      process.stdout.write(`buy ${rates.buy}\nsell ${rates.sell}\n`);
    });
  })
  .on("error", (e) => {
    process.stderr.write(`error fetching rates: ${e.message}\n`);
    process.exitCode = 1;
  });
