export default {
  list: {
    heading: "Matters",
  },
  detail: {
    overview: {
      heading: "Overview",
      next: {
        flaggedTitle_one: "{{count}} quote could not be found in your documents",
        flaggedTitle_other: "{{count}} quotes could not be found in your documents",
      },
    },
  },
  settings: {
    heading: "Matter settings",
  },
};
