export default {
  list: {
    heading: "Matters",
  },
  detail: {
    overview: {
      heading: "Overview",
    },
  },
  settings: {
    heading: "Matter settings",
  },
};
