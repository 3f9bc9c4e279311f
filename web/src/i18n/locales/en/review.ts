export default {
  page: {
    heading: "Citation check",
  },
};
