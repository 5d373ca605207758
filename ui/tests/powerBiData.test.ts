import { describe, expect, it } from "vitest";
import { isPublished, publishNotice, publishedSummary, unpublishNotice } from "../src/components/powerBiData";

const status = {
  published: [
    { pk: "1-10", datasetId: 1, projectId: 10 },
    { pk: "2-20", datasetId: 2, projectId: 20 },
  ],
};

describe("Power BI published data", () => {
  it("finds the selected project among the published ones", () => {
    expect(isPublished(status, 1, 10)).toBe(true);
    expect(isPublished(status, 1, 20)).toBe(false);
    expect(isPublished(null, 1, 10)).toBe(false);
  });

  it("summarises the published list from the project's point of view", () => {
    expect(publishedSummary(status, true)).toBe("This project's data is published for Power BI; 1 other project is published.");
    expect(publishedSummary(status, false)).toBe("This project's data is not published yet; 2 other projects are published.");
    expect(publishedSummary({ published: [] }, false)).toBe("This project's data is not published yet.");
  });

  it("reports a publish with its rows and notes", () => {
    expect(publishNotice({ rows: { activities: 1200, wbs: 34 }, warnings: [], syncedAt: "2024-05-01 13:45:00" })).toEqual({
      kind: "success",
      text: "Published for Power BI: 1,234 rows in 2 tables (synced 2024-05-01 13:45:00).",
    });
    expect(publishNotice({ rows: { kpis: 0 }, warnings: ["overview: x", "progress: y"] })).toEqual({
      kind: "info",
      text: "Published for Power BI: 0 rows in 1 tables. Notes: overview: x; progress: y",
    });
  });

  it("reports an unpublish with what stays published", () => {
    expect(unpublishNotice({ published: [status.published[1]] }).text).toBe(
      "Removed this project's Power BI data. 1 project stays published.",
    );
  });
});
